#include "core/vcard/HeadJoinedLines.h"

#include "core/vcard/VCardLine.h"

using namespace VCardLine;

namespace {

// Tells, for lines asked in increasing order, whether a line is taken in
// by a quoted-printable soft break: the line before ends in "=" and belongs
// to a quoted-printable value (its property line, the lines that continue
// it, and the lines its soft breaks take in). A Base64 value or a data URI
// ending in "=" padding breaks nothing. Each line is read once, however
// many are asked.
class SoftBreaks {
public:
    explicit SoftBreaks(const LineList &lines) : m_lines(lines) {}

    bool takeIn(qsizetype i)
    {
        if (i == 0 || !m_lines.at(i - 1).endsWith(u'='))
            return false;
        for (; m_next < i; ++m_next)
            read(m_next);
        return m_quotedPrintable;
    }

private:
    void read(qsizetype k)
    {
        const QStringView line = m_lines.at(k);
        if (startsWithBlank(line, true))
            return; // continues the value before
        if (m_quotedPrintable && k > 0 && m_lines.at(k - 1).endsWith(u'='))
            return; // taken in by a soft break
        m_quotedPrintable = hasWholeHead(line) && (typeWords(headOf(line).params) & QuotedPrintable);
    }

    const LineList &m_lines;
    qsizetype m_next = 0;
    bool m_quotedPrintable = false;
};

// A line whose head a fold cuts: it is followed by a continuation line,
// has no whole head and is no piece of a quoted-printable soft break.
bool headIsCut(const LineList &lines, qsizetype i, SoftBreaks &softBreaks)
{
    if (i + 1 >= lines.size() || !startsWithBlank(lines.at(i + 1), true))
        return false;
    const QStringView line = lines.at(i);
    if (line.isEmpty() || startsWithBlank(line, true) || hasWholeHead(line))
        return false;
    return !softBreaks.takeIn(i);
}

} // namespace

HeadJoinedLines::HeadJoinedLines(const LineList &lines) : m_lines(lines)
{
    SoftBreaks softBreaks(lines);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!headIsCut(lines, i, softBreaks))
            continue;
        if (m_changed.empty())
            m_changed.resize(size_t(lines.size()), false);
        QString joined = lines.at(i).toString();
        qsizetype k = i + 1;
        while (k < lines.size() && startsWithBlank(lines.at(k), true))
            joined.append(lines.at(k++).mid(1));
        for (qsizetype j = i; j < k; ++j)
            m_changed[size_t(j)] = true;
        m_joined.emplace(i, std::move(joined));
        i = k - 1;
    }
}

QStringView HeadJoinedLines::changedAt(qsizetype i) const
{
    const auto it = m_joined.find(i);
    return it != m_joined.end() ? QStringView(it->second) : QStringView(u" ");
}
