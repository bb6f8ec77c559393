#include "core/cli/HeadlessDav.h"

#include "core/Workspace.h"
#include "core/carddav/DavCertificateError.h"
#include "core/carddav/DavConnection.h"
#include "core/carddav/ServerBook.h"
#include "core/cli/StopSignals.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"

#include <QFile>

#include <sys/stat.h>

namespace HeadlessDav {

namespace {

DavConnection::Options optionsFor(const QUrl &url, const QString &password)
{
    DavConnection::Options o;
    o.userName = url.userName();
    o.password = password;
    // A signal that ends the run stops the request under way.
    o.cancel = StopSignals::Flag();
    return o;
}

// The workspace's server book, on this thread: nobody is asked anything.
ServerBook::Context contextOf(Workspace &ws)
{
    ServerBook::Context context;
    context.db = &ws.database();
    context.history = &ws.history();
    context.settings = &ws.settings();
    context.bookNo = [&ws] { return ws.book().activeBookNo(); };
    context.csvSeparator = ws.CsvSeparator;
    context.importReport = &ws.ImportReport;
    return context;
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
    // A secret others may read is no longer one, and one others may write
    // can be swapped: such a file is refused, as keys are. The mode is read
    // from the opened file, so it is the file that is read. Pipes and
    // terminals (a password handed over by the shell) have no such mode.
    struct stat info { };
    if (fstat(file.handle(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0077) != 0)
        return QStringLiteral("The password file %1 can be read or written by others (mode %2); "
                              "make it private with: chmod 600 %1")
            .arg(path, QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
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
        ServerBook server(contextOf(ws));
        outcome = server.importBook(url, optionsFor(url, password));
        ws.ImportReport.back().fileName = Shown(url);
        return {};
    } catch (const DavError &e) {
        return failure(url, e);
    } catch (const DatabaseError &e) {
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
            contacts.push_back(reader.Read(ws.book().activeBookNo(), rows.at(i).contactNo));
    }
    ws.closeConnection();
    try {
        ServerBook server(contextOf(ws));
        outcome = server.upload(url, optionsFor(url, password), contacts);
        return {};
    } catch (const DavError &e) {
        return failure(url, e);
    }
}

} // namespace HeadlessDav
