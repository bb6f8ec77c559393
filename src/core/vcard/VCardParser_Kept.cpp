// The parser's kept lines: property lines no field takes, and field values
// that a later line replaced or that found no slot, in their stored form.
#include "core/vcard/KeptName.h"
#include "core/vcard/ReportCounter.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardValues.h"

#include <algorithm>

using namespace VCardLine;

namespace {

// The name parts' fingerprint that a kept FN carries: the FN is written
// only while the parts are those it came with.
QString nameFingerprint(const ParsedContact &c)
{
    return KeptName::Fingerprint({c.firstName, c.middleName, c.lastName, c.prefix, c.suffix});
}

} // namespace

void VCardParser::keepLine(qsizetype i, QStringView name, QStringView params)
{
    if (i <= m_coveredUntil)
        return;
    Slot slot;
    setSlot(slot, Kind::Plain, chainedRef(i, typeWords(params)));
    if (m_report)
        m_report->kept(i, name);
    m_kept.push_back(std::move(slot));
}

void VCardParser::keepSlot(const Slot &slot)
{
    if (slot.ref.insideChain)
        return;
    if (m_report)
        m_report->kept(slot.ref.line, headOf(m_lines.at(slot.ref.line)).name);
    m_kept.push_back(slot);
}

// The kept lines in file order, then an FN of the card's own: one that is
// not empty and differs from the name its name fields build.
QString VCardParser::keptLines(const ParsedContact &c)
{
    std::stable_sort(
        m_kept.begin(), m_kept.end(), [](const Slot &a, const Slot &b) { return a.ref.line < b.ref.line; });
    QStringList lines;
    lines.reserve(qsizetype(m_kept.size()) + 1);
    for (Slot &slot : m_kept)
        lines.append(keptLine(slot));
    Slot &fn = m_slots[FormattedName];
    if (fn.state != Slot::State::Unset && !slotIsEmpty(fn)) {
        const QString own = CleanImportedValue(
            TrimControl(UnescapeText(decoded(rawValue(fn.ref), fn.ref), u" ", m_version == 30 || m_version == 40)));
        if (!own.isEmpty() && own != KeptName::BuiltName(c.firstName, c.middleName, c.lastName)) {
            lines.append(KeptName::Line(own, nameFingerprint(c)));
            if (m_report)
                m_report->kept(fn.ref.line, u"FN");
        }
    }
    if (m_report && !lines.isEmpty()) {
        const QString name = KeptName::BuiltName(c.firstName, c.middleName, c.lastName);
        m_report->keptContact(c.endLine.index, name.isEmpty() ? QStringLiteral("(Unnamed)") : name);
    }
    return KeptLines::Join(lines);
}

// A kept line in its stored form: the head without quoted-printable and
// CHARSET, bare words as TYPE values, base64 marked "b" and unfolded
// without blanks; the value unfolded, decoded, its line breaks as "\n".
QString VCardParser::keptLine(Slot &slot)
{
    const ValueRef &ref = slot.ref;
    VCardProperty property = VCardProperty::FromLine(m_lines.at(ref.line));
    const bool base64 = property.isBase64();
    property.removeParams(u"CHARSET");
    std::erase_if(property.params, [](const VCardProperty::Param &p) {
        return (p.name == u"ENCODING" || p.name == u"TYPE") && equalsUpper(p.value, u"QUOTED-PRINTABLE");
    });
    if (slot.kind == Kind::NoteFolded || slot.kind == Kind::NoteQuotedPrintable) {
        property.value = VCardEscape::text(slotText(slot));
    } else if (base64) {
        property.removeParams(u"ENCODING");
        property.params.insert(property.params.begin(), {QStringLiteral("ENCODING"), QStringLiteral("b")});
        property.value = foldedValue(ref, false);
        property.value.removeIf([](QChar ch) { return ch.unicode() <= 32; });
    } else {
        QString raw = rawValue(ref);
        if (ref.quotedPrintable) {
            QString fallback;
            raw = DecodeQuotedPrintableNote(raw, charsetOf(ref.line), m_report ? &fallback : nullptr);
            noteFallback(ref.line, fallback);
        }
        property.value = LineBreaksToEscapes(raw);
    }
    return property.ToLine();
}
