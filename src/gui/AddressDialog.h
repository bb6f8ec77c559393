#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class AddressDialog;
}

// The address editor: one box per component of a stored address.
class AddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddressDialog(QWidget *parent = nullptr);
    ~AddressDialog() override;

    // Fills the boxes from a stored ";"-joined value.
    void setStoredValue(const QString &stored);
    // The seven boxes joined by ";", as the OK button stores them.
    QString storedValue() const;

private Q_SLOTS:
    void onOkButtonClicked();
    void onCancelButtonClicked();

private:
    void SetUp();
    // The box of each component, by position in the stored value.
    QLineEdit *box(int component) const;

    std::unique_ptr<Ui::AddressDialog> ui;
};
