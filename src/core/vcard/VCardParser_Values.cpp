// The extents of a value's lines (soft breaks, folds) and how the value is
// made from them: joined, unfolded, decoded.
#include "core/vcard/ReportCounter.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardValues.h"

#include <algorithm>

using namespace VCardLine;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Only a quoted-printable line continues on the next by a trailing "=";
// then lines that begin with a space or a tab are unfolded onto it.
VCardParser::ValueRef VCardParser::chainedRef(qsizetype i, unsigned words)
{
    const QStringView line = m_lines.at(i);
    const bool quotedPrintable = words & QuotedPrintable;
    ValueRef ref {i, i, i, quotedPrintable};
    ref.insideChain = i <= m_coveredUntil;
    if (quotedPrintable && line.endsWith(u'=') && line.indexOf(u':') >= 0) {
        ref.chainEnd = chainEnd(i);
        m_coveredUntil = std::max(m_coveredUntil, ref.chainEnd);
    }
    ref.tailEnd = runEnd(ref.chainEnd, true);
    return ref;
}

VCardParser::ValueRef VCardParser::foldedRef(qsizetype i, bool tabsToo, bool quotedPrintable)
{
    return ValueRef {i, i, runEnd(i, tabsToo), quotedPrintable};
}

// A quoted-printable note: its line and the lines its soft breaks take in,
// then each folded piece (a line that begins with a space) with the lines
// its own soft breaks take in.
VCardParser::ValueRef VCardParser::quotedPrintableNoteRef(qsizetype i)
{
    qsizetype k = softBreakEnd(i);
    while (k + 1 < m_lines.size() && startsWithBlank(m_lines.at(k + 1), false))
        k = softBreakEnd(k + 1);
    return ValueRef {i, i, k, true};
}

// The last line joined to line j by trailing "=": each line ending in "="
// takes the next one unless that is missing or blank.
qsizetype VCardParser::chainEnd(qsizetype j)
{
    if (j >= m_chainStart && j <= m_chainEnd)
        return m_chainEnd;
    const qsizetype k = softBreakEnd(j);
    m_chainStart = j;
    m_chainEnd = k;
    return k;
}

qsizetype VCardParser::softBreakEnd(qsizetype j) const
{
    qsizetype k = j;
    while (k + 1 < m_lines.size() && m_lines.at(k).endsWith(u'=') && !IsBlank(m_lines.at(k + 1)))
        ++k;
    return k;
}

// The last of the lines after `after` that begin with a space (or a tab).
qsizetype VCardParser::runEnd(qsizetype after, bool tabsToo)
{
    const int c = tabsToo ? 1 : 0;
    if (after + 1 >= m_runStart[c] && after + 1 <= m_runEnd[c])
        return m_runEnd[c];
    qsizetype m = after;
    while (m + 1 < m_lines.size() && startsWithBlank(m_lines.at(m + 1), tabsToo))
        ++m;
    if (m > after) {
        m_runStart[c] = after + 1;
        m_runEnd[c] = m;
    }
    return m;
}

QString VCardParser::rawValue(const ValueRef &ref) const
{
    QStringView first = valueOf(m_lines.at(ref.line));
    if (ref.chainEnd == ref.line && ref.tailEnd == ref.line)
        return first.toString();
    QString raw;
    if (ref.chainEnd > ref.line)
        first.chop(1);
    raw.append(first);
    for (qsizetype k = ref.line + 1; k <= ref.chainEnd; ++k) {
        QStringView piece = m_lines.at(k);
        if (k < ref.chainEnd)
            piece.chop(1);
        raw.append(piece);
    }
    for (qsizetype k = ref.chainEnd + 1; k <= ref.tailEnd; ++k)
        raw.append(m_lines.at(k).mid(1));
    return raw;
}

// The value of the first line, then each folded piece after CR LF; with
// `decode`, every piece decoded by itself in the first line's charset.
QString VCardParser::foldedValue(const ValueRef &ref, bool decode) const
{
    const QString charset = decode ? charsetOf(ref.line) : QString();
    QString fallback;
    const auto piece = [&](QStringView text) {
        return decode ? DecodeQuotedPrintableValue(text, charset, m_report ? &fallback : nullptr) : text.toString();
    };
    QString text = piece(valueOf(m_lines.at(ref.line)));
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        text.append(kCrLf);
        text.append(piece(m_lines.at(k).mid(1)));
    }
    noteFallback(ref.line, fallback);
    return text;
}

// The value of the first line with each continuation line appended less
// its first character: line breaks come only from "\n".
QString VCardParser::unfoldedValue(const ValueRef &ref) const
{
    QString text = valueOf(m_lines.at(ref.line)).toString();
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k)
        text.append(m_lines.at(k).mid(1));
    return text;
}

// Each piece joins its soft breaks (the "=" goes, the next line comes
// unchanged, even when it begins with a space) and is decoded by itself;
// pieces are joined by CR LF, and every line break decoded is CR LF.
QString VCardParser::quotedPrintableNote(const ValueRef &ref) const
{
    const QString charset = charsetOf(ref.line);
    QString fallback;
    QString text;
    qsizetype j = ref.line;
    while (j <= ref.tailEnd) {
        QString raw = (j == ref.line ? valueOf(m_lines.at(j)) : m_lines.at(j).mid(1)).toString();
        qsizetype k = j;
        while (k < ref.tailEnd && m_lines.at(k).endsWith(u'=') && !IsBlank(m_lines.at(k + 1))) {
            raw.chop(1);
            raw.append(m_lines.at(k + 1));
            ++k;
        }
        if (j > ref.line)
            text.append(kCrLf);
        text.append(DecodeQuotedPrintableNote(raw, charset, m_report ? &fallback : nullptr));
        j = k + 1;
    }
    noteFallback(ref.line, fallback);
    return LineBreaksToCrLf(text);
}

// Whether a value comes out as the empty text. Scanning stops at the first
// character that must survive, which is never further than the next
// property line, so repeated checks stay linear.
bool VCardParser::decodesToNothing(const ValueRef &ref) const
{
    QStringView first = valueOf(m_lines.at(ref.line));
    if (!ref.quotedPrintable) {
        if (!first.isEmpty())
            return false;
        for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
            if (m_lines.at(k).size() > 1)
                return false;
        }
        return true;
    }
    const auto survives = [](QStringView piece) {
        return std::any_of(piece.begin(), piece.end(), [](QChar c) { return !mayVanish(c); });
    };
    if (ref.chainEnd > ref.line)
        first.chop(1);
    if (survives(first))
        return false;
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        QStringView piece = k <= ref.chainEnd ? m_lines.at(k) : m_lines.at(k).mid(1);
        if (k < ref.chainEnd)
            piece.chop(1);
        if (survives(piece))
            return false;
    }
    return DecodeQuotedPrintableValue(rawValue(ref)).isEmpty();
}

// An upper bound of the ";" in a value: its part count is at most one more.
qsizetype VCardParser::semicolonBound(const ValueRef &ref)
{
    const qsizetype own = valueOf(m_lines.at(ref.line)).count(u';');
    if (ref.tailEnd - ref.line <= 64) {
        qsizetype count = own;
        for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k)
            count += m_lines.at(k).count(u';');
        return count;
    }
    if (m_semicolons.empty()) {
        m_semicolons.reserve(size_t(m_lines.size()) + 1);
        m_semicolons.push_back(0);
        for (qsizetype k = 0; k < m_lines.size(); ++k)
            m_semicolons.push_back(m_semicolons.back() + m_lines.at(k).count(u';'));
    }
    return own + m_semicolons[size_t(ref.tailEnd + 1)] - m_semicolons[size_t(ref.line + 1)];
}

// The CHARSET= parameter of a line: the first one in the part before the
// colon, up to the next ";".
QString VCardParser::charsetOf(qsizetype line) const
{
    const QStringView text = m_lines.at(line);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return QString();
    QString name(colon, Qt::Uninitialized);
    for (qsizetype k = 0; k < colon; ++k)
        name[k] = QChar(asciiUpper(text[k].unicode()));
    const qsizetype at = name.indexOf(QLatin1String("CHARSET="));
    if (at < 0)
        return QString();
    const qsizetype start = at + 8;
    const qsizetype end = name.indexOf(u';', start);
    return name.mid(start, end < 0 ? -1 : end - start);
}

// A value of a line that declares quoted-printable, decoded in its line's
// charset; a decoded line break becomes a space, so no one-line value holds
// a control character. An 8-bit value is read in its line's CHARSET
// (DecodeInDeclaredCharset); other values stay exactly as written.
QString VCardParser::decoded(const QString &raw, const ValueRef &ref) const
{
    if (!ref.quotedPrintable) {
        if (std::all_of(raw.begin(), raw.end(), [](QChar c) { return c.unicode() < 0x80; }))
            return raw;
        return DecodeInDeclaredCharset(raw, charsetOf(ref.line));
    }
    if (!raw.contains(u'='))
        return raw;
    QString fallback;
    QString text
        = LineBreaksToSpaces(DecodeQuotedPrintableValue(raw, charsetOf(ref.line), m_report ? &fallback : nullptr));
    noteFallback(ref.line, fallback);
    return text;
}

void VCardParser::noteFallback(qsizetype line, const QString &fallback) const
{
    if (m_report && !fallback.isEmpty())
        m_report->fallback(line, fallback);
}
