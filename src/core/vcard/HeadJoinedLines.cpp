#include "core/vcard/HeadJoinedLines.h"

#include "core/vcard/VCardLine.h"

using namespace VCardLine;

namespace {

// Whether line i is taken in by a quoted-printable soft break: the lines
// before it end in "=" back to one whose head marks quoted-printable. A
// Base64 value's "=" padding breaks nothing.
bool continuesSoftBreak(const LineList &lines, qsizetype i)
{
    for (qsizetype j = i - 1; j >= 0 && lines.at(j).endsWith(u'='); --j) {
        const QStringView line = lines.at(j);
        if (hasWholeHead(line) && (typeWords(headOf(line).params) & QuotedPrintable))
            return true;
    }
    return false;
}

// A line whose head a fold cuts: it is followed by a continuation line,
// has no whole head and is no piece of a quoted-printable soft break.
bool headIsCut(const LineList &lines, qsizetype i)
{
    if (i + 1 >= lines.size() || !startsWithBlank(lines.at(i + 1), true))
        return false;
    const QStringView line = lines.at(i);
    if (line.isEmpty() || startsWithBlank(line, true) || hasWholeHead(line))
        return false;
    return !continuesSoftBreak(lines, i);
}

} // namespace

HeadJoinedLines::HeadJoinedLines(const LineList &lines) : m_lines(lines)
{
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!headIsCut(lines, i))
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
