#pragma once

#include "core/vcard/LineList.h"
#include "core/vcard/ParsedContact.h"

#include <QChar>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Parses on a thread of its own while the caller stores, handing contacts
// over in batches through a short queue. The lines are the thread's own:
// they are let go as soon as the last card is parsed, so a huge file is not
// held while its last contacts are stored. Stopping early (an error, a
// cancel) ends and joins the thread when the object goes.
class ReportCounter;

class ContactParsingThread {
public:
    // `report`, when given, is written by the parsing thread only; it must
    // outlive this object.
    ContactParsingThread(LineList lines, QChar csvSeparator, ReportCounter *report = nullptr);
    ContactParsingThread(const ContactParsingThread &) = delete;
    ContactParsingThread &operator=(const ContactParsingThread &) = delete;
    ~ContactParsingThread();

    // The next batch; an empty one when the parser has finished. Throws
    // what the parser threw (only running out of memory can).
    std::vector<ParsedContact> take();

private:
    static constexpr size_t kBatchSize = 256;
    static constexpr size_t kMaxBatches = 8;

    void run(QChar csvSeparator, ReportCounter *report);
    void parse(QChar csvSeparator, ReportCounter *report);
    // Hands a batch over, waiting while the queue is full. False when the
    // consumer has gone.
    bool handOver(std::vector<ParsedContact> &batch, bool last);

    LineList m_lines;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<ParsedContact>> m_batches;
    bool m_done = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: starts once the members above exist
};
