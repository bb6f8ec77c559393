// The lines the card's field values came from, kept beside the values so
// that the card can be written back in the form it was read.
#include "core/vcard/SourceLine.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardParser.h"

#include <QStringList>

using namespace VCardLine;

// The property line of a value unfolded: soft-break lines of a
// quoted-printable value join without their "=", folded lines without
// their first blank. A photo keeps only its head (and a data URI's media
// part): its data is the field's.
QString VCardParser::sourceText(const ValueRef &ref, bool headOnly) const
{
    const QStringView first = m_lines.at(ref.line);
    if (headOnly) {
        const qsizetype colon = headOf(first).colon;
        QStringView value = first.sliced(colon + 1);
        const qsizetype comma = value.indexOf(u',');
        const bool dataUri = startsWithUpper(value, u"DATA:") && comma >= 0;
        return first.first(colon + 1).toString() + (dataUri ? value.first(comma + 1).toString() : QString());
    }
    if (ref.tailEnd == ref.line)
        return first.toString();
    QString text = first.toString();
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        const QStringView piece = m_lines.at(k);
        if (ref.quotedPrintable && text.endsWith(u'=') && (k <= ref.chainEnd || !startsWithBlank(piece, true))) {
            text.chop(1);
            text.append(piece);
        } else {
            text.append(piece.mid(1));
        }
    }
    return text;
}

QString VCardParser::sourceLines(const ParsedContact &c)
{
    std::vector<SourceLine> lines;
    const auto add = [&](const char *field, const ValueRef &ref, const QString &value, bool headOnly = false) {
        if (ref.line < 0 || value.isEmpty())
            return;
        lines.push_back(
            {QString::fromLatin1(field), m_version, SourceLine::Fingerprint(value), sourceText(ref, headOnly)});
    };
    const auto addSlot = [&](const char *field, int slot, const QString &value, bool headOnly = false) {
        const Slot &s = m_slots[size_t(slot)];
        if (s.state != Slot::State::Unset)
            add(field, s.ref, value, headOnly);
    };
    if (!m_wholeNameEmpty && m_nameLine.line >= 0) {
        lines.push_back({QStringLiteral("Name"), m_version,
            SourceLine::NameFingerprint(c.firstName, c.middleName, c.lastName, c.prefix, c.suffix),
            sourceText(m_nameLine, false)});
    }
    addSlot("FN", FormattedName, c.formattedName);
    static const char *const kPhones[] = {"Phone1", "Phone2", "Phone3"};
    for (size_t k = 0; k < 3; ++k)
        add(kPhones[k], m_phoneLine[k], c.phones[k]);
    static const char *const kEmails[] = {"Email1", "Email2", "Email3"};
    for (size_t k = 0; k < 3; ++k)
        addSlot(kEmails[k], int(Email1 + k), c.emails[k]);
    addSlot("Organization", Organization, c.organization);
    addSlot("Address", Address, c.address);
    addSlot("AddressWork", AddressWork, c.addressWork);
    addSlot("Birthday", Birthday, c.birthday);
    addSlot("Website", Website, c.website);
    addSlot("Title", Title, c.title);
    addSlot("Role", Role, c.role);
    addSlot("Geolocation", Geolocation, c.geolocation);
    // A 2.1 note's folds are line breaks of its text: unfolding the line
    // would change the note, so such a note is written anew.
    const Slot &note = m_slots[Notes];
    bool foldsBreakLines = false;
    if (note.state != Slot::State::Unset && note.kind != Kind::NoteUnfolded) {
        for (qsizetype k = note.ref.line + 1; k <= note.ref.tailEnd && !foldsBreakLines; ++k)
            foldsBreakLines = startsWithBlank(m_lines.at(k), true);
    }
    if (!foldsBreakLines)
        addSlot("Notes", Notes, c.notes);
    addSlot("Photo", Photo, c.photo, true);
    return SourceLines::Join(lines);
}
