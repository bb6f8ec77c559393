#pragma once

#include "core/report/FileReport.h"

#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QPushButton;

// The report of the last import: one section per file as selectable text,
// and "Save As..." to keep it as a text file. It is not modal, so the user
// can compare it with the list while it stays open.
class ImportReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ImportReportWindow(QWidget *parent = nullptr);

    // Shows the reports of these files in place of what was shown.
    void ShowReport(const std::vector<FileReport> &reports);

private Q_SLOTS:
    void ButtonSaveAsClick();
    void ButtonCloseClick();

private:
    QPlainTextEdit *MemoReport;
    QPushButton *ButtonSaveAs;
    QPushButton *ButtonClose;
};
