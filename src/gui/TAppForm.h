#pragma once

#include "core/Workspace.h"

#include <QMainWindow>

class QTimer;

// The main window. It owns the run's Workspace; its handlers ask the user,
// call the workspace and show the outcome.
class TAppForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TAppForm(const WorkspaceOptions &options, QWidget *parent = nullptr);
    ~TAppForm() override;

    Workspace &workspace() { return m_workspace; }

public Q_SLOTS:
    void TimerLoadTimer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(const WorkspaceOptions &options);
    bool FormCloseQuery();
    void FormClose();

    Workspace m_workspace;
    QTimer *TimerLoad = nullptr;
    bool m_closed = false;
};
