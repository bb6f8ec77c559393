#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TextViewer;
}

// A read-only window showing a plain-text file, such as the license.
class TextViewer : public QDialog {
    Q_OBJECT
public:
    TextViewer(const QString &title, const QString &text, QWidget *parent = nullptr);
    ~TextViewer() override;

    QString text() const;

private:
    std::unique_ptr<Ui::TextViewer> ui;
};
