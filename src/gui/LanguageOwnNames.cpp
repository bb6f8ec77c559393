/*
 * Turns a language list item into the language's own name by a case-insensitive search of a fixed
 * table from file names to names. An item not in the table comes back unchanged.
 */
#include "gui/LanguageOwnNames.h"

#include <utility>

namespace LanguageOwnNames {

QString Of(const QString &item)
{
    // The shipped languages and the common ones a translator may add.
    static const std::pair<const char *, const char16_t *> names[] = {
        {"English", u"English"},
        {"German", u"Deutsch"},
        {"French", u"Français"},
        {"Spanish", u"Español"},
        {"Italian", u"Italiano"},
        {"Dutch", u"Nederlands"},
        {"Polish", u"Polski"},
        {"Turkish", u"Türkçe"},
        {"Portuguese", u"Português"},
        {"PortugueseBrazil", u"Português (Brasil)"},
        {"Czech", u"Čeština"},
        {"Danish", u"Dansk"},
        {"Finnish", u"Suomi"},
        {"Greek", u"Ελληνικά"},
        {"Hungarian", u"Magyar"},
        {"Norwegian", u"Norsk"},
        {"Romanian", u"Română"},
        {"Russian", u"Русский"},
        {"Swedish", u"Svenska"},
        {"Ukrainian", u"Українська"},
    };
    for (const auto &[file, own] : names) {
        // Ignoring case, "german" and "GERMAN" both give "Deutsch".
        if (item.compare(QLatin1StringView(file), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(own);
    }
    // An unknown item, or an empty string, is returned as given.
    return item;
}

} // namespace LanguageOwnNames
