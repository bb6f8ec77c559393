#include "core/vcard/HeadJoinedLines.h"

#include "core/vcard/VCardLine.h"

using namespace VCardLine;

namespace {

// A line whose head a fold cuts: it is followed by a continuation line,
// has no whole head and is no piece of a quoted-printable soft break.
bool headIsCut(const LineList &lines, qsizetype i)
{
    if (i + 1 >= lines.size() || !startsWithBlank(lines.at(i + 1), true))
        return false;
    const QStringView line = lines.at(i);
    if (line.isEmpty() || startsWithBlank(line, true) || (i > 0 && lines.at(i - 1).endsWith(u'=')))
        return false;
    return !hasWholeHead(line);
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
