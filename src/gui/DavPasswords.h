#pragma once

#include <QObject>
#include <QString>

// Server passwords in the system keyring (through QtKeychain), under the
// user name and host. Nothing is written anywhere else; without a keyring
// service reading gives nothing and the window asks.
namespace DavPasswords {

QString Key(const QString &user, const QString &host);
// Waits for the keyring's answer; an empty text when it has none.
QString Read(const QString &key);
// Hands the password to the keyring; `owner` outlives the job.
void Write(QObject *owner, const QString &key, const QString &password);
void Forget(QObject *owner, const QString &key);

} // namespace DavPasswords
