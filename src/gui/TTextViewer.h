#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TTextViewer;
}

// A read-only window showing a plain-text file, such as the license.
class TTextViewer : public QDialog {
    Q_OBJECT
public:
    TTextViewer(const QString &title, const QString &text, QWidget *parent = nullptr);
    ~TTextViewer() override;

    QString text() const;

private:
    std::unique_ptr<Ui::TTextViewer> ui;
};
