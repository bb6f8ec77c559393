/*
 * Maps locale names to Windows language identifiers, and maps identifiers to language file names
 * and back through a two-column text table. A fixed table of lower-case, hyphenated locale names
 * serves both directions. LanguageIdForLocaleName normalises a name and looks it up with
 * fallbacks, and LocaleNameForFile reverses the table by scanning it for an identifier. tableRows
 * reads the file table again on each call and decodes it by its byte-order mark.
 */
#include "core/i18n/LanguageCodes.h"

#include "core/text/TextLines.h"
#include "core/text/Windows1252.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>

#include <utility>

namespace LanguageCodes {

namespace {

// Locale names with their Windows language identifiers. An entry without a
// region is the language's main region, used when only the language matches.
const QHash<QString, int> &localeTable()
{
    // Keys are lower case with '-' between language and region, the form that
    // LanguageIdForLocaleName builds. The static table is built on the first call. Several keys
    // share one identifier, so the reverse lookup has to choose among them.
    static const QHash<QString, int> table = {
        {"ar", 1025},
        {"ar-sa", 1025},
        {"ar-eg", 3073},
        {"bg", 1026},
        {"bg-bg", 1026},
        {"ca", 1027},
        {"ca-es", 1027},
        {"zh", 2052},
        {"zh-cn", 2052},
        {"zh-tw", 1028},
        {"zh-hk", 3076},
        {"zh-sg", 4100},
        {"cs", 1029},
        {"cs-cz", 1029},
        {"da", 1030},
        {"da-dk", 1030},
        {"de", 1031},
        {"de-de", 1031},
        {"de-ch", 2055},
        {"de-at", 3079},
        {"de-lu", 4103},
        {"el", 1032},
        {"el-gr", 1032},
        {"en", 1033},
        {"en-us", 1033},
        {"en-gb", 2057},
        {"en-au", 3081},
        {"en-ca", 4105},
        {"en-nz", 5129},
        {"en-ie", 6153},
        {"en-za", 7177},
        {"en-in", 16393},
        {"es", 3082},
        {"es-es", 3082},
        {"es-mx", 2058},
        {"es-ar", 11274},
        {"es-co", 9226},
        {"es-cl", 13322},
        {"es-us", 21514},
        {"fi", 1035},
        {"fi-fi", 1035},
        {"fr", 1036},
        {"fr-fr", 1036},
        {"fr-be", 2060},
        {"fr-ca", 3084},
        {"fr-ch", 4108},
        {"he", 1037},
        {"he-il", 1037},
        {"hu", 1038},
        {"hu-hu", 1038},
        {"is", 1039},
        {"is-is", 1039},
        {"it", 1040},
        {"it-it", 1040},
        {"it-ch", 2064},
        {"ja", 1041},
        {"ja-jp", 1041},
        {"ko", 1042},
        {"ko-kr", 1042},
        {"nl", 1043},
        {"nl-nl", 1043},
        {"nl-be", 2067},
        {"nb", 1044},
        {"nb-no", 1044},
        {"no", 1044},
        {"nn", 2068},
        {"nn-no", 2068},
        {"pl", 1045},
        {"pl-pl", 1045},
        {"pt", 2070},
        {"pt-pt", 2070},
        {"pt-br", 1046},
        {"ro", 1048},
        {"ro-ro", 1048},
        {"ru", 1049},
        {"ru-ru", 1049},
        {"hr", 1050},
        {"hr-hr", 1050},
        {"sk", 1051},
        {"sk-sk", 1051},
        {"sq", 1052},
        {"sq-al", 1052},
        {"sv", 1053},
        {"sv-se", 1053},
        {"sv-fi", 2077},
        {"th", 1054},
        {"th-th", 1054},
        {"tr", 1055},
        {"tr-tr", 1055},
        {"ur", 1056},
        {"id", 1057},
        {"id-id", 1057},
        {"uk", 1058},
        {"uk-ua", 1058},
        {"be", 1059},
        {"sl", 1060},
        {"sl-si", 1060},
        {"et", 1061},
        {"et-ee", 1061},
        {"lv", 1062},
        {"lv-lv", 1062},
        {"lt", 1063},
        {"lt-lt", 1063},
        {"fa", 1065},
        {"fa-ir", 1065},
        {"vi", 1066},
        {"vi-vn", 1066},
        {"hy", 1067},
        {"az", 1068},
        {"eu", 1069},
        {"mk", 1071},
        {"af", 1078},
        {"ka", 1079},
        {"hi", 1081},
        {"hi-in", 1081},
        {"ms", 1086},
        {"ms-my", 1086},
        {"kk", 1087},
        {"sw", 1089},
        {"bn", 1093},
        {"ta", 1097},
        {"te", 1098},
        {"mr", 1102},
        {"gl", 1110},
        {"sr", 2074},
        {"fil", 1124},
        {"cy", 1106},
        {"ga", 2108},
    };
    return table;
}

// The bytes as text: a byte-order mark chooses UTF-8 or UTF-16, anything
// else is read in the ANSI code page.
QString decodeWithMark(const QByteArray &bytes)
{
    // The UTF-8 mark is tested first. In each branch the mark is cut off before decoding, so it
    // never ends up in the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The order of the two mark bytes picks little- or big-endian UTF-16.
        auto encoding = bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        return QStringDecoder(encoding).decode(bytes.mid(2));
    }
    // Bytes without a mark go to Windows1252::decode.
    return Windows1252::decode(bytes);
}

// The lines of the table that have a comma: first and second column, both
// trimmed. None when the file cannot be read.
QList<std::pair<QString, QString>> tableRows(const QString &path)
{
    QFile f(path);
    // An unreadable file gives no rows, so both lookups below return empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<std::pair<QString, QString>> rows;
    for (const QString &line : SplitLines(decodeWithMark(f.readAll()))) {
        // Only the first comma splits: "1031, a,b" gives "1031" and "a,b". Lines without a comma
        // are skipped.
        const qsizetype comma = line.indexOf(u',');
        if (comma >= 0)
            rows.append({line.left(comma).trimmed(), line.mid(comma + 1).trimmed()});
    }
    return rows;
}

} // namespace

int LanguageIdForLocaleName(const QString &name)
{
    // The name is normalised to the key form: "pt_BR" becomes "pt-br", and a suffix after '.' or
    // '@' is cut, so "de_DE.UTF-8" becomes "de-de".
    QString key = name.toLower();
    key.replace(QLatin1Char('_'), QLatin1Char('-'));
    key = key.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const auto &table = localeTable();
    // "zh-hans-cn" and the like: try the whole name, then language-region,
    // then the language alone.
    const QStringList parts = key.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Example "zh_Hans_CN": the key "zh-hans-cn" is not in the table, so the next test tries
    // "zh-cn", built from the first and last parts. For a two-part key that second lookup repeats
    // the first.
    if (auto it = table.constFind(key); it != table.constEnd())
        return *it;
    if (parts.size() >= 2) {
        if (auto it = table.constFind(parts.first() + QLatin1Char('-') + parts.last()); it != table.constEnd())
            return *it;
    }
    // The language alone comes last: "de-li" falls back to "de". An empty name leaves no parts and
    // ends at 1033.
    if (!parts.isEmpty()) {
        if (auto it = table.constFind(parts.first()); it != table.constEnd())
            return *it;
    }
    return 1033;
}

int UserInterfaceLanguageId()
{
    // The locale's own name is used only when the UI language list is empty.
    const QStringList languages = QLocale::system().uiLanguages();
    return LanguageIdForLocaleName(languages.isEmpty() ? QLocale::system().name() : languages.first());
}

QString FileNameFor(const QString &path, int languageId)
{
    // Identifiers are compared as text, so a first column of "01031" does not match 1031.
    const QString wanted = QString::number(languageId);
    // The first matching line wins, even when its second column is empty.
    for (const auto &[id, file] : tableRows(path)) {
        if (id == wanted)
            return file;
    }
    return QString();
}

QString LocaleNameForFile(const QString &path, const QString &fileName)
{
    for (const auto &[id, file] : tableRows(path)) {
        // Only the first line naming the file decides; a later line naming the same file is never
        // tried.
        if (file.compare(fileName, Qt::CaseInsensitive) != 0)
            continue;
        // Several names share an identifier ("de" and "de-de"): the longest,
        // then the first in order, so the choice does not depend on the
        // hash's order.
        const int wanted = id.toInt();
        QString best;
        const auto &table = localeTable();
        // Example 1031: "de" and "de-de" both match, and the longer one wins. A tie in length goes
        // to the key that sorts first. An identifier with only a language key, such as "ur", gives
        // that language alone.
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (it.value() == wanted
                && (it.key().size() > best.size() || (it.key().size() == best.size() && it.key() < best)))
                best = it.key();
        }
        if (best.isEmpty())
            return QString();
        // The region after the first '-' is upper-cased and joined with '_': "pt-br" gives
        // "pt_BR".
        const QString language = best.section(QLatin1Char('-'), 0, 0);
        const QString region = best.section(QLatin1Char('-'), 1);
        return region.isEmpty() ? language : language + QLatin1Char('_') + region.toUpper();
    }
    return QString();
}

} // namespace LanguageCodes
