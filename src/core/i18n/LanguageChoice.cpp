/*
 * Turns the language folder's file names into list items, reads a language file's translator
 * credit, splits the credit into lines and maps items to flag picture names. The credit is found
 * by the same "{key}text" line rule the translator uses, through TranslateFromList. An item is a
 * file name cut at ".lang.txt", so CreditText rebuilds the file name by adding the suffix back.
 */
#include "core/i18n/LanguageChoice.h"

#include "core/text/TextLines.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace LanguageChoice {

namespace {

const QString kLanguageSuffix = QStringLiteral(".lang.txt");

} // namespace

QStringList LanguageNames(const QStringList &availableFiles)
{
    // English is in the list first, so a file whose name gives exactly "English" is not listed
    // twice. contains() compares case-sensitively, so "english" would still be a separate item.
    QStringList names {kEnglish};
    for (const QString &file : availableFiles) {
        // The name is cut at the first occurrence of the suffix: "Greek.lang.txt" gives "Greek". A
        // name without the suffix gives the empty item, which is added once.
        const qsizetype suffixAt = file.indexOf(kLanguageSuffix);
        const QString name = suffixAt < 0 ? QString() : file.left(suffixAt);
        if (!names.contains(name))
            names << name;
    }
    // The sort is stable, so items that differ only in case keep the order they were added in.
    std::stable_sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString TranslateFromList(const QString &key, const QStringList &lines)
{
    // A line matches when it begins with "{key}". Its text is whatever follows the first '}', even
    // when that is empty.
    const QString pattern = u'{' + key + u'}';
    for (const QString &line : lines) {
        if (line.startsWith(pattern))
            return line.mid(line.indexOf(u'}') + 1);
    }
    return key;
}

QString CreditText(const QString &item, const QString &languagesFolder)
{
    if (item == kEnglish)
        return kEnglishCredit;
    // The file name is the item plus the suffix, inside the given folder.
    QFile file(QDir(languagesFolder).filePath(item + kLanguageSuffix));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QString();
    // The UTF-8 byte-order mark is dropped so that the first line can still begin with "{".
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Invalid bytes become replacement characters; the entry is still found.
    return TranslateFromList(kCreditKey, SplitLines(QString::fromUtf8(bytes)));
}

QStringList CreditLines(const QString &creditText)
{
    QStringList lines;
    // Empty pieces are kept: "A, B" gives "A" and "B", "A,,B" gives an empty middle line, and an
    // empty text gives one empty line.
    for (const QString &piece : creditText.split(u','))
        lines << piece.trimmed();
    return lines;
}

QString FlagNameFor(const QString &item)
{
    static const QHash<QString, QString> flags {
        {QStringLiteral("English"), QStringLiteral("english")},
        {QStringLiteral("German"), QStringLiteral("de")},
        {QStringLiteral("French"), QStringLiteral("fr")},
        {QStringLiteral("Turkish"), QStringLiteral("tr")},
        {QStringLiteral("Albanian"), QStringLiteral("al")},
        {QStringLiteral("Arabic"), QStringLiteral("sa")},
        {QStringLiteral("Bulgarian"), QStringLiteral("bg")},
        {QStringLiteral("ChineseSimplified"), QStringLiteral("cn")},
        {QStringLiteral("ChineseTraditional"), QStringLiteral("tw")},
        {QStringLiteral("Czech"), QStringLiteral("cz")},
        {QStringLiteral("Dutch"), QStringLiteral("nl")},
        {QStringLiteral("Finnish"), QStringLiteral("fi")},
        {QStringLiteral("Greek"), QStringLiteral("gr")},
        {QStringLiteral("Hebrew"), QStringLiteral("il")},
        {QStringLiteral("Hungarian"), QStringLiteral("hu")},
        {QStringLiteral("Italian"), QStringLiteral("it")},
        {QStringLiteral("Japanese"), QStringLiteral("jp")},
        {QStringLiteral("Korean"), QStringLiteral("kr")},
        {QStringLiteral("Persian"), QStringLiteral("ir")},
        {QStringLiteral("Polish"), QStringLiteral("pl")},
        {QStringLiteral("PortugueseBrazil"), QStringLiteral("br")},
        {QStringLiteral("PortuguesePortugal"), QStringLiteral("pt")},
        {QStringLiteral("Romanian"), QStringLiteral("ro")},
        {QStringLiteral("Russian"), QStringLiteral("ru")},
        {QStringLiteral("Slovenian"), QStringLiteral("si")},
        {QStringLiteral("Spanish"), QStringLiteral("es")},
        {QStringLiteral("Swedish"), QStringLiteral("se")},
        {QStringLiteral("Ukrainian"), QStringLiteral("ua")},
        {QStringLiteral("Vietnamese"), QStringLiteral("vi")},
        {QStringLiteral("Slovak"), QStringLiteral("sk")},
        {QStringLiteral("Abkhazian"), QStringLiteral("ab")},
        {QStringLiteral("Norwegian"), QStringLiteral("no")},
        {QStringLiteral("Catalan"), QStringLiteral("ca")},
        {QStringLiteral("Hindi"), QStringLiteral("in")},
    };
    // The lookup is exact and case-sensitive, so any other item, including the empty one, gets
    // "xx".
    return flags.value(item, QStringLiteral("xx"));
}

} // namespace LanguageChoice
