// The lines the card's field values came from, kept beside the values so
// that the card can be written back in the form it was read.
#include "core/vcard/SourceLine.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardParser.h"

using namespace VCardLine;

// The property line of a value unfolded, appended to `out`: soft-break
// lines of a quoted-printable value join without their "=", folded lines
// without their first blank. A photo keeps only its head (and a data URI's
// media part): its data is the field's.
void VCardParser::appendSourceText(QString &out, const ValueRef &ref, bool headOnly) const
{
    const QStringView first = m_lines.at(ref.line);
    if (headOnly) {
        const qsizetype colon = headOf(first).colon;
        QStringView value = first.sliced(colon + 1);
        const qsizetype comma = value.indexOf(u',');
        const bool dataUri = startsWithUpper(value, u"DATA:") && comma >= 0;
        out += first.first(colon + 1);
        if (dataUri)
            out += value.first(comma + 1);
        return;
    }
    out += first;
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        const QStringView piece = m_lines.at(k);
        if (ref.quotedPrintable && out.endsWith(u'=') && (k <= ref.chainEnd || !startsWithBlank(piece, true))) {
            out.chop(1);
            out += piece;
        } else {
            out += piece.mid(1);
        }
    }
}

bool VCardParser::isLongLine(const ValueRef &ref) const
{
    qsizetype size = 0;
    for (qsizetype k = ref.line; k <= ref.tailEnd && size <= SourceLine::kLongLine; ++k)
        size += m_lines.at(k).size();
    return size > SourceLine::kLongLine;
}

// The stored form of SourceLines: "FIELD;VERSION;FINGERPRINT:LINE" per line,
// LF-joined, written straight into one text.
QString VCardParser::sourceLines(const ParsedContact &c)
{
    QString out;
    const QString version = QString::number(m_version);
    const auto open = [&](QStringView field, const QString &fingerprint) {
        if (!out.isEmpty())
            out += u'\n';
        out += field;
        out += u';';
        out += version;
        out += u';';
        out += fingerprint;
        out += u':';
    };
    // A copy of a huge line would double what the contact costs wherever
    // it goes: its head keeps the group and parameters, and the value,
    // matched by no fingerprint, is written in the writer's own form.
    const auto addLong = [&](QStringView field, const ValueRef &ref) {
        open(field, QString());
        const QStringView first = m_lines.at(ref.line);
        out += first.first(headOf(first).colon + 1);
    };
    const auto add = [&](QStringView field, const ValueRef &ref, const QString &value, bool headOnly = false) {
        if (ref.line < 0 || value.isEmpty())
            return;
        if (!headOnly && isLongLine(ref))
            return addLong(field, ref);
        open(field, SourceLine::Fingerprint(value));
        appendSourceText(out, ref, headOnly);
    };
    const auto addSlot = [&](QStringView field, int slot, const QString &value, bool headOnly = false) {
        const Slot &s = m_slots[size_t(slot)];
        if (s.state != Slot::State::Unset)
            add(field, s.ref, value, headOnly);
    };
    if (!m_wholeNameEmpty && m_nameLine.line >= 0) {
        if (isLongLine(m_nameLine)) {
            addLong(u"Name", m_nameLine);
        } else {
            open(u"Name", SourceLine::NameFingerprint(c.firstName, c.middleName, c.lastName, c.prefix, c.suffix));
            appendSourceText(out, m_nameLine, false);
        }
    }
    addSlot(u"FN", FormattedName, c.formattedName);
    static constexpr QStringView kPhones[] = {u"Phone1", u"Phone2", u"Phone3"};
    for (size_t k = 0; k < 3; ++k)
        add(kPhones[k], m_phoneLine[k], c.phones[k]);
    static constexpr QStringView kEmails[] = {u"Email1", u"Email2", u"Email3"};
    for (size_t k = 0; k < 3; ++k)
        addSlot(kEmails[k], int(Email1 + k), c.emails[k]);
    addSlot(u"Organization", Organization, c.organization);
    addSlot(u"Address", Address, c.address);
    addSlot(u"AddressWork", AddressWork, c.addressWork);
    addSlot(u"Birthday", Birthday, c.birthday);
    addSlot(u"Website", Website, c.website);
    addSlot(u"Title", Title, c.title);
    addSlot(u"Role", Role, c.role);
    addSlot(u"Geolocation", Geolocation, c.geolocation);
    // A 2.1 note's folds are line breaks of its text: unfolding the line
    // would change the note, so such a note is written anew.
    const Slot &note = m_slots[Notes];
    bool foldsBreakLines = false;
    if (note.state != Slot::State::Unset && note.kind != Kind::NoteUnfolded) {
        for (qsizetype k = note.ref.line + 1; k <= note.ref.tailEnd && !foldsBreakLines; ++k)
            foldsBreakLines = startsWithBlank(m_lines.at(k), true);
    }
    if (!foldsBreakLines)
        addSlot(u"Notes", Notes, c.notes);
    addSlot(u"Photo", Photo, c.photo, true);
    return out;
}
