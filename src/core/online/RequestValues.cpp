/*
 * Gathers the values the update check sends about the machine: an identifier derived from the
 * system machine id, a locale name and a one-line system description. OSDescriptionFrom does all
 * the parsing on text and kernel fields it is given. OSDescription only reads the os-release files
 * and uname, then hands the results over. Small files all go through one size cap, and os-release
 * lines are parsed by osReleaseValue.
 */
#include "core/online/RequestValues.h"

#include "core/text/TextLines.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <stdexcept>
#include <sys/utsname.h>

namespace RequestValues {

namespace {

// Mixed into the machine id so that our identifier cannot be matched with
// what other programs derive from the same id.
constexpr char kAppKey[] = "QUORBIT/Cardwright machine identifier";

// The most bytes read from the machine-id and os-release files; longer content is cut off, not
// rejected.
constexpr qint64 kMaxSmallFile = 64 * 1024;

// The value of KEY=value in an os-release text, unquoted; empty if absent.
QString osReleaseValue(const QString &text, const QString &key)
{
    // The first line whose trimmed text starts with KEY= wins. Appending '=' keeps NAME from
    // matching a line such as NAME_X=. Example: VERSION_ID="12" gives 12.
    for (const QString &line : SplitLines(text)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(key + u'='))
            continue;
        QString value = trimmed.mid(key.size() + 1).trimmed();
        // Outer quotes are removed only as a matching pair, so 'x" stays as it is; the two
        // backslash escapes are undone afterwards.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        return value.trimmed();
    }
    return QString();
}

QString readSmallText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, which makes OSDescription try the next
    // os-release path.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(kMaxSmallFile));
}

} // namespace

QString GetMachineGuid(const QString &machineIdPath)
{
    QFile f(machineIdPath);
    // A missing file is not an error, unlike one that exists but cannot be opened or read.
    if (!f.exists())
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(machineIdPath, f.errorString()).toStdString());
    const QByteArray id = f.read(kMaxSmallFile).trimmed();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(machineIdPath, f.errorString()).toStdString());
    if (id.isEmpty())
        return QString();
    // HMAC-SHA256 keyed with kAppKey over the trimmed id, cut to 16 bytes; that is 32 lower-case
    // hex digits, grouped 8-4-4-4-12 below.
    const QByteArray mac = QMessageAuthenticationCode::hash(kAppKey, id, QCryptographicHash::Sha256).left(16);
    const QString hex = QString::fromLatin1(mac.toHex());
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

QString CurrentLocaleName(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QStringLiteral("en-US");
    // name() is "language_TERRITORY" (bcp47Name() would drop a default
    // territory, giving "de" for de_DE).
    QString name = locale.name();
    name.replace(u'_', u'-');
    static const QRegularExpression form(QStringLiteral("^[a-z]{2,3}(-[A-Za-z0-9]+)+$"));
    // Example: de_DE becomes de-DE and passes the pattern; a name the pattern rejects gives xx.
    return form.match(name).hasMatch() ? name : QStringLiteral("xx");
}

QString OSDescriptionFrom(const QString &osReleaseText, const KernelInfo &kernel)
{
    QString name = osReleaseValue(osReleaseText, QStringLiteral("NAME"));
    if (name.isEmpty())
        name = kernel.sysname.isEmpty() ? QStringLiteral("Linux") : kernel.sysname;
    // Any machine type containing 64 counts as 64-bit: x86_64 and aarch64 do, armv7l does not.
    const QString edition = kernel.machine.contains(QStringLiteral("64")) ? QStringLiteral("64-bit Edition")
                                                                          : QStringLiteral("32-bit Edition");
    // "6.1.0-18-amd64" gives 6, 1 and 0; missing parts count as 0.
    int numbers[3] = {0, 0, 0};
    static const QRegularExpression leadingNumbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // A capture that did not take part gives empty text, which toInt reads as 0. Release 5.15-rc2
    // gives 5, 15, 0; a release that does not start with a digit leaves all three at 0.
    const QRegularExpressionMatch m = leadingNumbers.match(kernel.release);
    for (int i = 0; i < 3 && m.hasMatch(); ++i)
        numbers[i] = m.captured(i + 1).toInt();

    const QString versionId = osReleaseValue(osReleaseText, QStringLiteral("VERSION_ID"));
    if (!versionId.isEmpty()) {
        return QStringLiteral("%1 (Version %2, OS Build %3.%4, %5)")
            .arg(name, versionId)
            .arg(numbers[0])
            .arg(numbers[1])
            .arg(edition);
    }
    return QStringLiteral("%1 (Version %2.%3, Build %4, %5)")
        .arg(name)
        .arg(numbers[0])
        .arg(numbers[1])
        .arg(numbers[2])
        .arg(edition);
}

QString OSDescription()
{
    QString text = readSmallText(QStringLiteral("/etc/os-release"));
    if (text.isEmpty())
        text = readSmallText(QStringLiteral("/usr/lib/os-release"));
    KernelInfo kernel;
    struct utsname u { };
    // When uname fails the fields stay empty, so the name falls back to Linux and the numbers to
    // 0.
    if (uname(&u) == 0) {
        kernel.sysname = QString::fromUtf8(u.sysname);
        kernel.release = QString::fromUtf8(u.release);
        kernel.machine = QString::fromUtf8(u.machine);
    }
    return OSDescriptionFrom(text, kernel);
}

} // namespace RequestValues
