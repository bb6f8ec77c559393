/*
 * Builds the server account form in code: three line edits and a check box in a form layout, with
 * OK and Cancel wired to accept and reject. Callers fill it with setAccount, may lock it to a
 * password prompt with askPasswordOnly, and run it. They then read the trimmed address and user,
 * the untrimmed password and the remember flag.
 */
#include "gui/ServerAccountDialog.h"

#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

ServerAccountDialog::ServerAccountDialog(QWidget *parent)
    : QDialog(parent),
      m_server(new QLineEdit(this)),
      m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_remember(new QCheckBox(Translate(QStringLiteral("Remember password")), this))
{
    setObjectName(QStringLiteral("ServerAccountDialog"));
    setWindowTitle(Translate(QStringLiteral("Open Server Address Book")));
    m_server->setObjectName(QStringLiteral("EditServer"));
    // This is only a hint shown while the box is empty; address() never returns it.
    m_server->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    m_server->setMinimumWidth(360);
    m_user->setObjectName(QStringLiteral("EditUser"));
    m_password->setObjectName(QStringLiteral("EditPassword"));
    // Typed characters are masked, but password() still returns the real text.
    m_password->setEchoMode(QLineEdit::Password);
    m_remember->setObjectName(QStringLiteral("CheckRemember"));

    auto *form = new QFormLayout(this);
    form->addRow(Translate(QStringLiteral("Server address:")), m_server);
    form->addRow(Translate(QStringLiteral("User name:")), m_user);
    form->addRow(Translate(QStringLiteral("Password:")), m_password);
    form->addRow(QString(), m_remember);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonBox"));
    buttons->button(QDialogButtonBox::Ok)->setText(Translate(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(QStringLiteral("Cancel")));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AccessibleNames::Assign(this);
}

void ServerAccountDialog::setAccount(const QString &address, const QString &user)
{
    m_server->setText(address);
    m_user->setText(user);
    // With an address already known the cursor starts in the password box; an empty address leaves
    // focus where the dialog puts it.
    if (!address.isEmpty())
        m_password->setFocus();
}

void ServerAccountDialog::askPasswordOnly()
{
    // The fields are read-only rather than disabled, so the known address and user stay readable
    // and selectable.
    m_server->setReadOnly(true);
    m_user->setReadOnly(true);
    m_password->setFocus();
}

QString ServerAccountDialog::address() const
{
    return m_server->text().trimmed();
}

QString ServerAccountDialog::user() const
{
    return m_user->text().trimmed();
}

QString ServerAccountDialog::password() const
{
    // The password is not trimmed: spaces typed in it are returned as they are.
    return m_password->text();
}

bool ServerAccountDialog::remember() const
{
    return m_remember->isChecked();
}
