/*
 * Stores server passwords in the keyring under one service name, keyed by user and host. Reading
 * blocks in a local event loop until the job finishes. Writing and deleting start jobs parented to
 * owner that delete themselves, without waiting for them.
 */
#include "gui/DavPasswords.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace DavPasswords {

namespace {

const QString kService = QStringLiteral("Cardwright CardDAV");

} // namespace

QString Key(const QString &user, const QString &host)
{
    // For example user 'ann' and host 'h' give the key 'ann@h'.
    return user + QLatin1Char('@') + host;
}

QString Read(const QString &key)
{
    QKeychain::ReadPasswordJob job(kService);
    // The job lives on the stack, so auto-deletion is off; its text is read after the loop
    // returns.
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    // Any error, including a missing entry, yields an empty string.
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

void Write(QObject *owner, const QString &key, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(kService, owner);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(password);
    job->start();
}

void Forget(QObject *owner, const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(kService, owner);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

} // namespace DavPasswords
