#include "core/cli/HeadlessDav.h"

#include "core/Workspace.h"
#include "core/carddav/CardDavClient.h"
#include "core/carddav/CardDavOpen.h"
#include "core/carddav/CardDavUpload.h"
#include "core/carddav/DavCertificateError.h"
#include "core/carddav/DavConnection.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"

#include <QFile>

namespace HeadlessDav {

namespace {

DavConnection::Options optionsFor(const QUrl &url, const QString &password)
{
    DavConnection::Options o;
    o.userName = url.userName();
    o.password = password;
    return o;
}

QString failure(const QUrl &url, const DavError &e)
{
    QString text = Shown(url) + QStringLiteral(": ") + e.message();
    // Nobody can be asked here: the fingerprint lets the user check the
    // certificate and have the system trust it.
    if (const auto *certificate = dynamic_cast<const DavCertificateError *>(&e))
        text += QStringLiteral(" (SHA-256 fingerprint %1). Without a window, only certificates the system trusts "
                               "are accepted.")
                    .arg(certificate->fingerprint());
    return text;
}

} // namespace

bool IsAddress(const QString &input)
{
    return input.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || input.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString Shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QString ReadPasswordFile(const QString &path, QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the password file %1: %2").arg(path, file.errorString());
    QByteArray line = file.readLine(64 * 1024);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return {};
}

QString AddressProblem(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("%1 is not a server address.").arg(Shown(url));
    if (!url.password().isEmpty())
        return QStringLiteral("The address %1 holds a password; give it in a file with --password-file instead.")
            .arg(Shown(url));
    return {};
}

QString Import(Workspace &ws, const QUrl &url, const QString &password, SyncOutcome &outcome)
{
    try {
        DavConnection dav(optionsFor(url, password));
        CardDavClient client(dav);
        const CardDavClient::AddressBook book = CardDavOpen::SingleBook(client, url);
        outcome
            = CardDavOpen::ImportBook(ws.database(), ws.ActiveBookNo, ws.CsvSeparator, client, book, &ws.ImportReport);
        ws.ImportReport.back().fileName = Shown(url);
        ws.DatabaseBaglantiKes();
        return {};
    } catch (const DavError &e) {
        return failure(url, e);
    } catch (const DatabaseError &e) {
        ws.DatabaseBaglantiKes();
        return QString::fromUtf8(e.what());
    }
}

QString Upload(Workspace &ws, const QUrl &url, const QString &password, SyncOutcome &outcome)
{
    std::vector<ContactValues> contacts;
    {
        ContactReader reader(ws.database());
        const ContactReader::Batch batch(ws.database());
        const ExportRows rows = ws.ListExportRows();
        for (qsizetype i = 0; i < rows.count(); ++i)
            contacts.push_back(reader.Read(ws.ActiveBookNo, rows.at(i).contactNo));
    }
    ws.DatabaseBaglantiKes();
    try {
        DavConnection dav(optionsFor(url, password));
        CardDavClient client(dav);
        const CardDavClient::AddressBook book = client.Collection(url);
        outcome = CardDavUpload(client, book, ws.CsvSeparator).Run(contacts);
        return {};
    } catch (const DavError &e) {
        return failure(url, e);
    }
}

} // namespace HeadlessDav
