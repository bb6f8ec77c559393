/*
 * Sends each counting call to the report of the file that holds the given queued line, where it
 * bumps a counter or adds a name; a line that no file holds counts nowhere. fileAt first tries the
 * report found last, then searches by first line and steps back past files that hold no lines.
 * propertyName cuts a line down to its property name.
 */
#include "core/vcard/ReportCounter.h"

#include "core/vcard/VCardLine.h"

#include <algorithm>

namespace {

bool isBlank(QStringView line)
{
    // Every character at code 32 or below counts as blank, so an empty line is blank too.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= 32; });
}

} // namespace

FileReport *ReportCounter::fileAt(qsizetype line)
{
    const auto holds = [line](const FileReport &f) { return line >= f.firstLine && line < f.firstLine + f.lineCount; };
    // For lines asked for in order, the file found last usually holds the next line as well.
    if (m_at < m_files.size() && holds(m_files[m_at]))
        return &m_files[m_at];
    // Reports in queue order have ascending first lines; files that added
    // no lines hold none.
    auto it = std::upper_bound(
        m_files.begin(), m_files.end(), line, [](qsizetype l, const FileReport &f) { return l < f.firstLine; });
    while (it != m_files.begin()) {
        --it;
        if (holds(*it)) {
            m_at = size_t(it - m_files.begin());
            return &*it;
        }
        if (it->lineCount > 0)
            break;
    }
    return nullptr;
}

QStringView ReportCounter::propertyName(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {};
    // For example, "item1.TEL;TYPE=CELL:+1" gives "TEL": the parameters are cut at the first
    // semicolon, then the group up to the first dot.
    QStringView name = line.first(colon);
    const qsizetype semicolon = name.indexOf(u';');
    if (semicolon >= 0)
        name = name.first(semicolon);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name = name.sliced(dot + 1);
    return name.trimmed();
}

void ReportCounter::unclassified(qsizetype index, QStringView line)
{
    if (isBlank(line))
        return;
    if (FileReport *f = fileAt(index))
        ++f->garbageLines;
}

void ReportCounter::kept(qsizetype index, QStringView name)
{
    if (FileReport *f = fileAt(index))
        f->kept.add(name);
}

void ReportCounter::keptContact(qsizetype index, const QString &name)
{
    FileReport *f = fileAt(index);
    if (!f)
        return;
    ++f->contactsWithKept;
    // Every such contact is counted, but only the first kKeptNamesShown names are kept.
    if (f->keptContactNames.size() < FileReport::kKeptNamesShown)
        f->keptContactNames.append(name);
}

void ReportCounter::replaced(qsizetype index, QStringView name)
{
    if (FileReport *f = fileAt(index))
        f->replaced.add(name);
}

void ReportCounter::fallback(qsizetype index, const QString &what)
{
    FileReport *f = fileAt(index);
    // Each fallback is listed once per file.
    if (f && !f->fallbacks.contains(what))
        f->fallbacks.append(what);
}

void ReportCounter::card(qsizetype index, bool stored)
{
    FileReport *f = fileAt(index);
    if (!f)
        return;
    ++f->cardsRead;
    if (stored)
        ++f->contactsStored;
    else
        ++f->cardsEmpty;
}
