/*
 * Turns a contact's kept vCard lines into caption and value pairs for display, and lists the kinds
 * of line a user can add. Captions come from the property name through kNamed, with TEL split into
 * fax, pager and other phone. An X-ABLABEL in a vCard group gives the caption for the other lines
 * of that group instead. ReadableLines parses each kept line and, in a first pass, gathers the
 * label and the count of other lines per upper-cased group. A second pass builds the output,
 * dropping not-duplicate marks and the labels already shown through their group.
 */
#include "core/editor/KeptLineLabels.h"

#include "core/i18n/Translator.h"
#include "core/merge/ContactFacts.h"
#include "core/vcard/KeptName.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardValues.h"

#include <QHash>

namespace KeptLineLabels {

namespace {

// Maps a property name to an untranslated English caption; Caption returns it as is and
// ReadableLines translates it.
struct Named {
    const char16_t *name;
    const char *caption;
};

// Searched in order, first match wins. Several names share one caption, e.g. X-SKYPE and IMPP both
// give "Instant messaging".
constexpr Named kNamed[] = {
    {u"NICKNAME", "Nickname"},
    {u"CATEGORIES", "Categories"},
    {u"EMAIL", "Other e-mail"},
    {u"IMPP", "Instant messaging"},
    {u"X-AIM", "Instant messaging"},
    {u"X-ICQ", "Instant messaging"},
    {u"X-JABBER", "Instant messaging"},
    {u"X-MSN", "Instant messaging"},
    {u"X-SKYPE", "Instant messaging"},
    {u"X-YAHOO", "Instant messaging"},
    {u"ANNIVERSARY", "Anniversary"},
    {u"X-ANNIVERSARY", "Anniversary"},
    {u"X-EVOLUTION-ANNIVERSARY", "Anniversary"},
    {u"RELATED", "Related person"},
    {u"X-ABRELATEDNAMES", "Related person"},
    {u"X-SPOUSE", "Related person"},
    {u"LABEL", "Label"},
    {u"X-ABLABEL", "Label"},
    {u"UID", "Identifier"},
    {u"TZ", "Time zone"},
    {u"GENDER", "Gender"},
    {u"X-GENDER", "Gender"},
    {u"KIND", "Kind"},
    {u"LANG", "Language"},
    {u"KEY", "Key"},
    {u"FN", "Formatted name"},
    {u"NOTE", "Notes"},
    {u"URL", "Web Site"},
    {u"ORG", "Organization"},
    {u"TITLE", "Title"},
    {u"ROLE", "Role"},
    {u"ADR", "Address"},
    {u"BDAY", "Birthday"},
    {u"GEO", "Geolocation"},
    {u"PHOTO", "Photo"},
    {u"LOGO", "Logo"},
    {u"X-CARDWRIGHT-NOT-DUPLICATE", "Not a duplicate of"},
};

} // namespace

QString Caption(const VCardProperty &property)
{
    // TEL is decided before the table; FAX wins over PAGER when a line carries both types.
    if (property.is(u"TEL")) {
        if (property.hasType(u"FAX"))
            return QStringLiteral("Fax");
        if (property.hasType(u"PAGER"))
            return QStringLiteral("Pager");
        return QStringLiteral("Other phone");
    }
    for (const Named &n : kNamed) {
        if (property.is(n.name))
            return QString::fromLatin1(n.caption);
    }
    // An empty caption makes ReadableLines show the raw property name.
    return QString();
}

const std::vector<Choice> &Choices()
{
    // Each caption is paired with the property text it starts, including the TYPE parameter for
    // fax and pager; three captions start TEL lines.
    static const std::vector<Choice> choices = {
        {"Nickname", "NICKNAME"},
        {"Categories", "CATEGORIES"},
        {"Fax", "TEL;TYPE=FAX"},
        {"Pager", "TEL;TYPE=PAGER"},
        {"Other phone", "TEL"},
        {"Other e-mail", "EMAIL"},
        {"Instant messaging", "IMPP"},
        {"Anniversary", "ANNIVERSARY"},
        {"Related person", "RELATED"},
        {"Time zone", "TZ"},
        {"Gender", "GENDER"},
    };
    return choices;
}

bool IsValidName(const QString &name)
{
    // Refuses a leading hyphen, then allows only ASCII letters, digits and hyphens, so
    // "X-MY-FIELD" passes while "X_FIELD" does not.
    if (name.isEmpty() || name.startsWith(u'-'))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

bool IsStructured(const VCardProperty &property)
{
    // These values are split by semicolons, which readableValue turns into spaces.
    for (QStringView name : {u"ADR", u"N", u"GENDER", u"ORG", u"CLIENTPIDMAP", u"X-ABADR"}) {
        if (property.is(name))
            return true;
    }
    return false;
}

namespace {

struct AppleWord {
    const char16_t *label;
    const char *word;
};

constexpr AppleWord kAppleWords[] = {
    {u"HomePage", "Home page"},
    {u"Other", "Other"},
    {u"Mobile", "Mobile"},
    {u"Main", "Main"},
    {u"Home", "Home"},
    {u"Work", "Work"},
    {u"HomeFAX", "Home fax"},
    {u"WorkFAX", "Work fax"},
    {u"OtherFAX", "Other fax"},
    {u"Pager", "Pager"},
    {u"Anniversary", "Anniversary"},
    {u"Assistant", "Assistant"},
    {u"Father", "Father"},
    {u"Mother", "Mother"},
    {u"Parent", "Parent"},
    {u"Brother", "Brother"},
    {u"Sister", "Sister"},
    {u"Child", "Child"},
    {u"Friend", "Friend"},
    {u"Spouse", "Spouse"},
    {u"Partner", "Partner"},
    {u"Manager", "Manager"},
};

// The kinds whose label says which one of several it is: "Phone
// (Mobile)". Other kinds are named by the label alone ("Home page").
QString labelledKind(const VCardProperty &p)
{
    if (p.is(u"TEL"))
        return QStringLiteral("Phone");
    if (p.is(u"EMAIL"))
        return QStringLiteral("E-mail");
    if (p.is(u"ADR"))
        return QStringLiteral("Address");
    if (p.is(u"IMPP") || p.is(u"X-AIM") || p.is(u"X-JABBER") || p.is(u"X-SKYPE"))
        return QStringLiteral("Instant messaging");
    return QString();
}

QString readableValue(const VCardProperty &p)
{
    // Base64 or data: URI values are never shown; a translated placeholder is shown instead.
    if (p.isBase64() || p.value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return Translate(QStringLiteral("(binary data)"));
    if (KeptName::IsOwnName(p))
        return KeptName::NameOf(p);
    // A wrapped label shows its translated word. A bare label gets an empty result here and falls
    // through to the plain-text path.
    if (p.is(u"X-ABLABEL")) {
        if (const QString word = AppleLabel(p.value); !word.isEmpty())
            return Translate(word);
    }
    if (IsStructured(p))
        return SemicolonsToSpaces(UnescapeText(p.value, u" ", true)).simplified();
    // Other values keep their escaped line breaks as real newlines.
    return UnescapeText(p.value, u"\n", true);
}

// An Android custom line: "vnd.android.cursor.item/nickname;Mimi;...".
Readable androidCustom(const VCardProperty &p)
{
    const QStringList parts = p.value.split(u';');
    // The kind is the last path segment of the first field ("nickname" in the example), and the
    // second field is the value shown.
    const QString kind = parts.value(0).section(u'/', -1);
    QString caption = QStringLiteral("Other");
    if (kind == QLatin1String("nickname"))
        caption = QStringLiteral("Nickname");
    else if (kind == QLatin1String("relation"))
        caption = QStringLiteral("Related person");
    return {Translate(caption), UnescapeText(parts.value(1), u"\n", true)};
}

} // namespace

QString AppleLabel(QStringView value)
{
    const QStringView v = value.trimmed();
    // The size check makes the wrapped form at least its eight marker characters long, so
    // "_$!<>!$_" gives an empty inner part and an empty result.
    if (!v.startsWith(u"_$!<") || !v.endsWith(u">!$_") || v.size() < 8)
        return QString();
    const QStringView inner = v.sliced(4, v.size() - 8);
    for (const AppleWord &w : kAppleWords) {
        if (inner.compare(w.label, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(w.word);
    }
    // Unknown words are returned as written between the markers, e.g. "_$!<Cousin>!$_" gives
    // "Cousin".
    return inner.toString();
}

std::vector<Readable> ReadableLines(const QString &keptLines)
{
    std::vector<VCardProperty> lines;
    for (const QString &line : KeptLines::Split(keptLines))
        lines.push_back(VCardProperty::FromLine(line));
    // The label of each group, and the groups whose lines it names.
    QHash<QString, QString> labels;
    // Both are keyed by the upper-cased group, so item1 and ITEM1 match; `labelled` counts the
    // non-label lines in each group.
    QHash<QString, int> labelled;
    for (const VCardProperty &p : lines) {
        if (p.group.isEmpty())
            continue;
        if (p.is(u"X-ABLABEL")) {
            const QString word = AppleLabel(p.value);
            // A later label in the same group replaces an earlier one.
            labels.insert(p.group.toUpper(), word.isEmpty() ? UnescapeText(p.value, u" ", true) : Translate(word));
        } else {
            ++labelled[p.group.toUpper()];
        }
    }
    std::vector<Readable> out;
    for (const VCardProperty &p : lines) {
        if (p.is(NotDuplicateMark::kName))
            continue;
        const QString group = p.group.toUpper();
        // A label is hidden only when its group has other lines to carry it; a label alone in its
        // group still shows as its own row.
        if (p.is(u"X-ABLABEL") && labelled.value(group) > 0)
            continue;
        if (p.is(u"X-ANDROID-CUSTOM")) {
            out.push_back(androidCustom(p));
            continue;
        }
        const QString caption = Caption(p);
        QString shown = caption.isEmpty() ? p.name : Translate(caption);
        if (const auto label = labels.constFind(group);
            !group.isEmpty() && !p.is(u"X-ABLABEL") && label != labels.cend()) {
            const QString kind = labelledKind(p);
            // For example, item1.TEL with label Mobile shows "Phone (Mobile)", while item2.URL
            // with "_$!<HomePage>!$_" shows only "Home page".
            shown = kind.isEmpty() ? *label : Translate(kind) + QStringLiteral(" (") + *label + u')';
        }
        out.push_back({shown, readableValue(p)});
    }
    return out;
}

} // namespace KeptLineLabels
