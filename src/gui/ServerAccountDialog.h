#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Asks for a CardDAV server: its address, the user name, the password and
// whether the keyring should keep the password. Field object names:
// EditServer, EditUser, EditPassword, CheckRemember.
class ServerAccountDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerAccountDialog(QWidget *parent = nullptr);

    void setAccount(const QString &address, const QString &user);
    // Only the password is asked (the account is known): the other
    // fields are shown but cannot be changed.
    void askPasswordOnly();

    QString address() const;
    QString user() const;
    QString password() const;
    bool remember() const;

private:
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
};
