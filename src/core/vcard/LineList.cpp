#include "core/vcard/LineList.h"

LineList::LineList(std::initializer_list<QStringView> lines)
{
    for (const QStringView line : lines)
        append(line);
}

LineList LineList::fromStringList(const QStringList &lines)
{
    LineList out;
    for (const QString &line : lines)
        out.append(line);
    return out;
}

QStringList LineList::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i).toString());
    return out;
}

void LineList::append(QStringView line)
{
    truncate(size());
    m_text.append(line);
    m_ends.push_back(m_text.size());
}

void LineList::append(const LineList &other)
{
    truncate(size());
    const qsizetype base = m_text.size();
    m_text.append(other.m_text.constData(), other.characterCount());
    m_ends.reserve(m_ends.size() + other.m_ends.size());
    for (const qsizetype end : other.m_ends)
        m_ends.push_back(base + end);
}

void LineList::truncate(qsizetype count)
{
    if (count < size())
        m_ends.resize(size_t(count));
    m_text.truncate(characterCount());
}

void LineList::clear()
{
    m_text.clear();
    m_ends.clear();
}

void LineList::reserve(qsizetype chars, qsizetype lines)
{
    m_text.reserve(m_text.size() + chars);
    if (lines > 0)
        m_ends.reserve(m_ends.size() + size_t(lines));
}
