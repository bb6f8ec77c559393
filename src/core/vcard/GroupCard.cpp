/*
 * Reads and rewrites group cards kept as their raw lines. FromLines, FromStored and New fill
 * m_lines, then readProperties walks the properties (a first line with its continuation lines) to
 * pick up version, style, name, UID and members. renamed and Text rebuild the lines from the same
 * split, changing only FN and N or the member lines and copying every other line as it was. Which
 * member lines count depends on the style: MEMBER for KIND cards, X-ADDRESSBOOKSERVER-MEMBER for
 * the server form.
 */
#include "core/vcard/GroupCard.h"

#include "core/vcard/CategoryLines.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardProperty.h"

namespace {

// The two marks of the stored form's first line.
const QString kRead = QStringLiteral("read");
const QString kNew = QStringLiteral("new");
const QString kKind = QStringLiteral("KIND");
const QString kServerKind = QStringLiteral("X-ADDRESSBOOKSERVER-KIND");
const QString kMember = QStringLiteral("MEMBER");
const QString kServerMember = QStringLiteral("X-ADDRESSBOOKSERVER-MEMBER");

bool isGroupValue(QStringView value)
{
    // Trimmed and in any case, so " Group " counts.
    return value.trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
}

VCardVersion versionOf(QStringView value)
{
    const QStringView v = value.trimmed();
    if (v == QLatin1String("2.1"))
        return VCardVersion::V21;
    if (v == QLatin1String("3.0"))
        return VCardVersion::V30;
    // Anything but 2.1 or 3.0, a missing or unknown value included, is read as 4.0.
    return VCardVersion::V40;
}

// A backslash is dropped and the character after it kept, n or N becoming a newline; a lone
// backslash at the end stays. For example "A\,B" gives "A,B".
QString unescapedText(QStringView value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The head of a line, "group.NAME;PARAMS" without the colon.
QString headText(const QString &line)
{
    const qsizetype colon = VCardLine::headOf(line).colon;
    return colon < 0 ? line : line.first(colon);
}

} // namespace

bool GroupCard::IsGroupKind(const QString &keptLines)
{
    // A cheap test first, so most contacts are never split into lines; any text holding KIND, the
    // server form's name included, goes on to the full check.
    if (!keptLines.contains(QLatin1String("KIND"), Qt::CaseInsensitive))
        return false;
    for (const QString &line : KeptLines::Split(keptLines)) {
        const VCardProperty p = VCardProperty::FromLine(line);
        if ((p.is(kKind) || p.is(kServerKind)) && isGroupValue(p.value))
            return true;
    }
    return false;
}

QString GroupCard::Property::whole() const
{
    // Each continuation line loses its first character, the fold's blank: "FN:Fri" and " ends"
    // give "FN:Friends". properties never makes a property without a first line.
    QString line = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i)
        line += QStringView(lines[i]).sliced(1);
    return line;
}

QString GroupCard::Property::name() const
{
    return VCardProperty::FromLine(whole()).name.toUpper();
}

QString GroupCard::Property::value() const
{
    return VCardProperty::FromLine(whole()).value;
}

std::vector<GroupCard::Property> GroupCard::properties(const QStringList &lines)
{
    std::vector<Property> out;
    for (const QString &line : lines) {
        // A blank-started line before any property becomes a property of its own.
        if (!out.empty() && VCardLine::startsWithBlank(line, true))
            out.back().lines.append(line);
        else
            out.push_back({{line}});
    }
    return out;
}

GroupCard GroupCard::FromLines(const QString &lines)
{
    GroupCard card;
    // Both LF and CR LF input end up as bare lines; trailing empty lines are dropped so a text
    // ending in a line break gains no empty property.
    card.m_lines = lines.split(u'\n');
    for (QString &line : card.m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    while (!card.m_lines.isEmpty() && card.m_lines.last().isEmpty())
        card.m_lines.removeLast();
    card.readProperties();
    return card;
}

GroupCard GroupCard::FromStored(const QString &stored)
{
    const qsizetype cut = stored.indexOf(u'\n');
    // No mark line, or a mark other than the two, gives a card with no lines, which isValid
    // reports as invalid.
    if (cut < 0)
        return GroupCard();
    const QStringView mark = QStringView(stored).first(cut);
    if (mark != kRead && mark != kNew)
        return GroupCard();
    GroupCard card = FromLines(stored.sliced(cut + 1));
    card.m_new = mark == kNew;
    return card;
}

GroupCard GroupCard::New(const QString &name)
{
    GroupCard card;
    card.m_lines = {QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:4.0"), QStringLiteral("KIND:group"),
        QStringLiteral("FN:") + card.escapedText(name), QStringLiteral("UID:") + CategoryLines::NewUid(),
        QStringLiteral("END:VCARD")};
    card.m_new = true;
    card.readProperties();
    return card;
}

void GroupCard::readProperties()
{
    QString lastName;
    for (const Property &p : properties(m_lines)) {
        const QString name = p.name();
        // Later FN, UID and VERSION lines overwrite earlier ones; member values are kept in card
        // order.
        if (name == QLatin1String("VERSION"))
            m_version = versionOf(p.value());
        else if (name == kServerKind)
            m_style = Style::AddressBookServer;
        else if (name == QLatin1String("FN"))
            m_name = unescapedText(p.value()).trimmed();
        else if (name == QLatin1String("N"))
            lastName = unescapedText(p.value().section(u';', 0, 0)).trimmed();
        else if (name == QLatin1String("UID"))
            m_uid = p.value().trimmed();
        else if (name == kMember || name == kServerMember)
            m_members.append(p.value().trimmed());
    }
    if (m_name.isEmpty())
        m_name = lastName;
}

QString GroupCard::ToStored() const
{
    // The lines go out LF-joined; FromLines stripped their CRs, so FromStored reads this back the
    // same.
    return (m_new ? kNew : kRead) + u'\n' + m_lines.join(u'\n');
}

bool GroupCard::isMemberLine(const Property &p) const
{
    // Only the style's own member property counts; the other kind is copied as an ordinary line.
    return p.name() == (m_style == Style::Kind ? kMember : kServerMember);
}

QString GroupCard::memberHead() const
{
    for (const Property &p : properties(m_lines)) {
        if (isMemberLine(p)) {
            // Added lines reuse the head of the first member line, group prefix and parameters
            // included, so they match the ones already there.
            return headText(p.whole());
        }
    }
    return m_style == Style::Kind ? kMember : kServerMember;
}

QString GroupCard::escapedText(const QString &text) const
{
    if (m_version == VCardVersion::V21)
        return QString(text).replace(u'\n', u' ');
    QString out;
    for (const QChar c : text) {
        // For example "A,B" then a newline then "C" becomes "A\,B\nC".
        if (c == u'\\' || c == u',' || c == u';')
            out += u'\\';
        out += c == u'\n' ? QStringLiteral("\\n") : QString(c);
    }
    return out;
}

GroupCard GroupCard::renamed(const QString &name) const
{
    GroupCard card = *this;
    // Compared exactly, so a change of case alone still rewrites the lines.
    if (name == m_name)
        return card;
    card.m_lines.clear();
    for (const Property &p : properties(m_lines)) {
        const QString property = p.name();
        const bool fn = property == QLatin1String("FN");
        const bool n = property == QLatin1String("N") && m_style == Style::AddressBookServer;
        if (!fn && !n) {
            card.m_lines.append(p.lines);
            continue;
        }
        // The whole property, its continuation lines included, becomes one line that keeps its
        // head; the server form's N gets the name as its first component and four empty ones after
        // it.
        card.m_lines.append(headText(p.whole()) + u':' + escapedText(name) + (n ? QStringLiteral(";;;;") : QString()));
    }
    card.m_name = name;
    return card;
}

QString GroupCard::Text(const QSet<QString> &keep, const QStringList &added) const
{
    const std::vector<Property> props = properties(m_lines);
    // New member lines go after the last member line kept, else before
    // END:VCARD.
    qsizetype insertAfter = -1;
    // The last kept member line, so new lines follow the members that stay.
    for (size_t i = 0; i < props.size(); ++i) {
        if (isMemberLine(props[i]) && keep.contains(CategoryLines::UidKey(props[i].value())))
            insertAfter = qsizetype(i);
    }
    if (insertAfter < 0) {
        for (size_t i = 0; i < props.size(); ++i) {
            // Else the property before the last END; with no END, after the last property.
            if (props[i].name() == QLatin1String("END"))
                insertAfter = qsizetype(i) - 1;
        }
        if (insertAfter < 0)
            insertAfter = qsizetype(props.size()) - 1;
    }
    const QString head = memberHead();
    QString out;
    const auto addNew = [&] {
        for (const QString &value : added)
            out += head + u':' + value + QStringLiteral("\r\n");
    };
    // Only for a card with no properties: the new lines then come first.
    if (insertAfter < 0)
        addNew();
    for (size_t i = 0; i < props.size(); ++i) {
        const Property &p = props[i];
        // Member lines whose key is not in `keep` are dropped; all other properties go out with
        // their continuation lines.
        if (!isMemberLine(p) || keep.contains(CategoryLines::UidKey(p.value()))) {
            for (const QString &line : p.lines)
                out += line + QStringLiteral("\r\n");
        }
        if (qsizetype(i) == insertAfter)
            addNew();
    }
    return out;
}
