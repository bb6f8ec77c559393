/*
 * Parses on a thread of its own and hands contacts to the caller through a queue shared under
 * m_mutex. The constructor starts the thread, which runs the parser, fills batches of kBatchSize
 * and queues them in handOver, waiting while kMaxBatches wait. On the caller's side, take waits
 * for a batch or the end. m_changed is signalled on every change either side makes: a batch
 * queued, a slot freed, the end, a failure or a stop.
 */
#include "core/vcard/ContactParsingThread.h"

#include "core/vcard/GroupImport.h"
#include "core/vcard/VCardParser.h"

#include <optional>

ContactParsingThread::ContactParsingThread(LineList lines, QChar csvSeparator, ReportCounter *report)
    : m_lines(std::move(lines)), m_thread([this, csvSeparator, report] { run(csvSeparator, report); })
{
}

ContactParsingThread::~ContactParsingThread()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so a parser waiting in handOver on a full queue wakes and returns
        // false; the parser only looks at m_stop there, so join waits until it reaches its next
        // handover or the end.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::vector<ParsedContact> ContactParsingThread::take()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_batches.empty() || m_done; });
    // A failure wins over batches still queued; those are never returned.
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_batches.empty())
        return {};
    std::vector<ParsedContact> batch = std::move(m_batches.front());
    m_batches.pop_front();
    // A slot is free now, so a parser waiting in handOver can go on.
    m_changed.notify_all();
    return batch;
}

void ContactParsingThread::run(QChar csvSeparator, ReportCounter *report)
{
    try {
        parse(csvSeparator, report);
    } catch (...) { // out of memory: handed over to the storing side
        std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
        m_done = true;
    }
    m_changed.notify_all();
}

void ContactParsingThread::parse(QChar csvSeparator, ReportCounter *report)
{
    std::optional<VCardParser> parser(std::in_place, m_lines, csvSeparator);
    parser->setReport(report);
    std::vector<ParsedContact> batch;
    ParsedContact contact;
    for (;;) {
        if (!parser->next(contact)) {
            // The parser goes before the lines it reads, and both go before the last handover, so
            // their memory is freed while the caller still stores the last batches.
            parser.reset(); // it reads the lines
            m_lines = LineList();
            handOver(batch, true);
            return;
        }
        // The stored card is cut from m_lines up to the card's end line, so the lines must still
        // be held here.
        if (GroupImport::IsGroupCard(contact))
            contact.groupCard.stored = GroupImport::StoredCard(m_lines, contact.endLine.index, contact);
        batch.push_back(std::move(contact));
        // False means the object is being destroyed; parsing stops without queuing the rest.
        if (batch.size() == kBatchSize && !handOver(batch, false))
            return;
    }
}

bool ContactParsingThread::handOver(std::vector<ParsedContact> &batch, bool last)
{
    std::unique_lock lock(m_mutex);
    // At most 8 batches of 256, so 2048 contacts, wait parsed ahead of the storing side, besides
    // the batch being filled.
    m_changed.wait(lock, [this] { return m_batches.size() < kMaxBatches || m_stop; });
    if (m_stop)
        return false;
    if (!batch.empty())
        m_batches.push_back(std::move(batch));
    batch = {};
    // The last call queues nothing when its batch is empty, but still sets m_done, so take then
    // returns an empty batch.
    m_done = last;
    m_changed.notify_all();
    return true;
}
