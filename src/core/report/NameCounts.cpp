/*
 * Keeps counts in an unsorted vector of upper-cased names. add and count both go through find,
 * which tries the remembered last hit before a linear scan. sorted works on a copy, so insertion
 * order is left as it was.
 */
#include "core/report/NameCounts.h"

#include <algorithm>

namespace {

char16_t upper(char16_t c)
{
    // Only ASCII a to z are shifted; other letters, é among them, are compared exactly.
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool sameName(QStringView upperName, QStringView name)
{
    // Stored names are already upper-cased, so only the lookup side is converted: a stored TEL
    // matches tel and Tel.
    if (upperName.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (upperName[i].unicode() != upper(name[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

qsizetype NameCounts::find(QStringView name) const
{
    // m_last is mutable so a const lookup can still remember its hit; a repeat of the same name
    // skips the scan.
    if (m_last < m_counts.size() && sameName(m_counts[m_last].first, name))
        return qsizetype(m_last);
    for (size_t i = 0; i < m_counts.size(); ++i) {
        if (sameName(m_counts[i].first, name)) {
            m_last = i;
            return qsizetype(i);
        }
    }
    return -1;
}

void NameCounts::add(QStringView name, qint64 n)
{
    const qsizetype at = find(name);
    if (at >= 0) {
        m_counts[size_t(at)].second += n;
        return;
    }
    QString key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        key[i] = QChar(upper(name[i].unicode()));
    m_last = m_counts.size();
    m_counts.emplace_back(std::move(key), n);
}

qint64 NameCounts::total() const
{
    qint64 sum = 0;
    for (const Entry &e : m_counts)
        sum += e.second;
    return sum;
}

qint64 NameCounts::count(QStringView name) const
{
    const qsizetype at = find(name);
    return at < 0 ? 0 : m_counts[size_t(at)].second;
}

std::vector<NameCounts::Entry> NameCounts::sorted() const
{
    std::vector<Entry> list = m_counts;
    // Names are ordered by UTF-16 code units, not by locale rules.
    std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) { return a.first < b.first; });
    return list;
}
