#include "core/editor/KeptLineLabels.h"

#include "core/vcard/VCardProperty.h"

namespace KeptLineLabels {

namespace {

struct Named {
    const char16_t *name;
    const char *caption;
};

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
    return QString();
}

const std::vector<Choice> &Choices()
{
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
    for (QStringView name : {u"ADR", u"N", u"GENDER", u"ORG", u"CLIENTPIDMAP", u"X-ABADR"}) {
        if (property.is(name))
            return true;
    }
    return false;
}

} // namespace KeptLineLabels
