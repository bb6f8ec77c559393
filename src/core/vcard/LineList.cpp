/*
 * Builds and edits a LineList: each line's text goes onto the end of one shared buffer, and its
 * end offset goes into m_ends, so line i runs from the previous end to its own. Appending first
 * drops any open piece through truncate(size()), so the buffer ends where the last line ends.
 * reserve() grows the buffer and, on Linux, asks for huge pages over a large new allocation.
 */
#include "core/vcard/LineList.h"

#ifdef __linux__
#include <cstdint>
#include <sys/mman.h>
#endif

namespace {

// A large text buffer is filled once, front to back. Touching each 4 KB page
// for the first time is costly (several times the copy itself, far more
// in a virtual machine); transparent huge pages take a fault per 2 MB.
void adviseHugePages(const void *data, qsizetype bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t kPage = 4096;
    // Buffers under 4 MB (4 << 20 bytes) get no advice.
    if (bytes < qsizetype(4) << 20)
        return;
    // Only whole pages inside the buffer are advised, with the start rounded up to 4096 and the
    // end rounded down. For example, data at 0x1010 with 0x3000 bytes gives 0x2000 to 0x4000.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace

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
    // Drops a piece left by appendToOpenLine, so the new line starts right after the last ended
    // line.
    truncate(size());
    m_text.append(line);
    m_ends.push_back(m_text.size());
}

void LineList::append(const LineList &other)
{
    // Appending a list to itself goes through a copy, because the loop below would read m_ends
    // while pushing into it.
    if (&other == this) {
        const LineList copy = other;
        append(copy);
        return;
    }
    truncate(size());
    const qsizetype base = m_text.size();
    m_text.append(other.m_text.constData(), other.characterCount());
    m_ends.reserve(m_ends.size() + other.m_ends.size());
    for (const qsizetype end : other.m_ends)
        m_ends.push_back(base + end);
}

void LineList::truncate(qsizetype count)
{
    // Only shrinks the line count. Cutting the text to the new last end also drops an open piece.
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
    const qsizetype before = m_text.capacity();
    m_text.reserve(m_text.size() + chars);
    // Advises only when the allocation changed, covering its whole capacity in bytes.
    if (m_text.capacity() != before)
        adviseHugePages(m_text.constData(), m_text.capacity() * qsizetype(sizeof(QChar)));
    if (lines > 0)
        m_ends.reserve(m_ends.size() + size_t(lines));
}
