#include "core/vcard/ContactParsingThread.h"

#include "core/vcard/VCardParser.h"

ContactParsingThread::ContactParsingThread(const LineList &lines, QChar csvSeparator, ReportCounter *report)
    : m_thread([this, &lines, csvSeparator, report] { run(lines, csvSeparator, report); })
{
}

ContactParsingThread::~ContactParsingThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::vector<ParsedContact> ContactParsingThread::take()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_batches.empty() || m_done; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_batches.empty())
        return {};
    std::vector<ParsedContact> batch = std::move(m_batches.front());
    m_batches.pop_front();
    m_changed.notify_all();
    return batch;
}

void ContactParsingThread::run(const LineList &lines, QChar csvSeparator, ReportCounter *report)
{
    try {
        parse(lines, csvSeparator, report);
    } catch (...) { // out of memory: handed over to the storing side
        std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
        m_done = true;
    }
    m_changed.notify_all();
}

void ContactParsingThread::parse(const LineList &lines, QChar csvSeparator, ReportCounter *report)
{
    VCardParser parser(lines, csvSeparator);
    parser.setReport(report);
    std::vector<ParsedContact> batch;
    ParsedContact contact;
    bool more = true;
    while (more) {
        more = parser.next(contact);
        if (more)
            batch.push_back(std::move(contact));
        if (batch.size() < kBatchSize && more)
            continue;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_batches.size() < kMaxBatches || m_stop; });
        if (m_stop)
            return;
        if (!batch.empty())
            m_batches.push_back(std::move(batch));
        batch = {};
        m_done = !more;
        m_changed.notify_all();
    }
}
