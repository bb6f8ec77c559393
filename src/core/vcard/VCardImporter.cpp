#include "core/vcard/VCardImporter.h"

#include "core/model/InfoTypes.h"
#include "core/vcard/GroupImport.h"
#include "core/vcard/Groups.h"
#include "core/store/ContactUpsert.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"
#include "core/vcard/ContactParsingThread.h"
#include "core/vcard/ReportCounter.h"
#include "core/vcard/VCardParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr const char *kUpsertValue
    = "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (:B, :C, :T, :V) "
      "ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;";

constexpr const char *kMaxContactNo = "select MAX(CONTACTNO) AS MAXNO from CONTACTS;";

struct Cancelled { };

// Reports a value unless it equals the last one reported.
class ProgressReporter {
public:
    explicit ProgressReporter(const VCardImporter::Progress &progress) : m_progress(progress) { }

    // Once the data is committed there is nothing left to cancel.
    void report(int percent, bool cancellable = true)
    {
        if (percent == m_last)
            return;
        m_last = percent;
        if (m_progress && !m_progress(percent) && cancellable)
            throw Cancelled();
    }

private:
    const VCardImporter::Progress &m_progress;
    int m_last = -1;
};

} // namespace

VCardImporter::VCardImporter(Database &db, int bookNo, QChar csvSeparator)
    : m_db(db), m_bookNo(bookNo), m_csvSeparator(csvSeparator)
{
}

VCardImportResult VCardImporter::importVCardFiles(
    LineList lines, const Progress &progress, std::vector<FileReport> *report)
{
    VCardImportResult result;
    ProgressReporter reporter(progress);
    try {
        reporter.report(0);
        // Contacts are parsed one at a time while storing; the card bounds,
        // counted first, give the total the progress needs.
        const qsizetype n = VCardParser::CountCardBounds(lines);
        reporter.report(20);

        Transaction transaction(m_db);
        qint64 nextNo = 1;
        {
            Statement max = m_db.prepare(kMaxContactNo);
            if (max.step())
                nextNo = max.integer(0) + 1;
        }
        const qint64 firstStored = nextNo;
        bool anyGroupCard = false;
        // The parsing thread and this one count into different fields.
        std::optional<ReportCounter> parsed, stored;
        if (report) {
            parsed.emplace(*report);
            stored.emplace(*report);
        }
        ContactParsingThread parser(std::move(lines), m_csvSeparator, parsed ? &*parsed : nullptr);
        std::vector<ParsedContact> batch;
        size_t inBatch = 0;
        qint64 lastP = 0;
        for (qsizetype k = 1;; ++k) {
            if (inBatch == batch.size()) {
                batch = parser.take();
                inBatch = 0;
                if (batch.empty())
                    break;
            }
            ParsedContact contact = std::move(batch[inBatch++]);
            result.records = k;
            // Rounded to the nearest integer, a half to the even neighbour.
            const qint64 p = std::llrint(60.0 * double(k) / double(std::max(n, k)));
            if (p != lastP && p <= 60) {
                lastP = p;
                reporter.report(int(20 + p));
            }
            const int contactNo = int(nextNo);
            // A group card is kept as a group, whole, never listed as a person.
            const bool groupCard = GroupImport::IsGroupCard(contact);
            anyGroupCard = anyGroupCard || groupCard;
            bool anyStored = false;
            if (groupCard) {
                anyStored = storeContact(contactNo, {{Groups::kCardType, std::move(contact.groupCard.stored)}});
            } else {
                std::vector<InfoValue> values = MapParsedContactWithSources(contact);
                // The values alone hold the texts now.
                const ParsedContact::SourceLine endLine = contact.endLine;
                contact = ParsedContact();
                contact.endLine = endLine;
                anyStored = storeContact(contactNo, std::move(values));
            }
            result.lastContactNo = contactNo;
            if (stored)
                stored->card(contact.endLine.index, anyStored);
            // A contact without a stored value leaves the highest number
            // as it was, so the next contact is given the same one.
            if (anyStored)
                ++nextNo;
        }
        if (anyGroupCard)
            GroupImport::Settle(m_db, m_bookNo, firstStored, nextNo - 1);
        transaction.commit();
        reporter.report(90, false);
        reporter.report(0, false);
    } catch (const Cancelled &) {
        result.cancelled = true;
        result.lastContactNo = 0;
    }
    return result;
}

bool VCardImporter::storeContact(int contactNo, std::vector<InfoValue> values)
{
    if (values.empty())
        return false;
    // The values as UTF-8, bound without copies: they live until the
    // statement has run.
    std::vector<QByteArray> texts;
    texts.reserve(values.size());
    for (InfoValue &value : values) {
        texts.push_back(value.second.toUtf8());
        value.second = QString();
    }
    try {
        Statement upsert = m_db.prepare(ContactUpsert(values.size()).c_str());
        int index = 1;
        for (size_t k = 0; k < values.size(); ++k) {
            upsert.bind(index, m_bookNo).bind(index + 1, contactNo);
            if (const int type = InfoTypes::indexOf(values[k].first); type >= 0)
                upsert.bindUtf8(index + 2, InfoTypes::utf8Names()[size_t(type)]);
            else
                upsert.bind(index + 2, values[k].first);
            upsert.bindUtf8(index + 3, texts[k]);
            index += 4;
        }
        upsert.run();
        return true;
    } catch (const DatabaseError &) {
        // A failed statement leaves nothing behind: store the values one by
        // one, so only the value that cannot be written is missing.
    }
    throwIfTransactionLost();
    bool stored = false;
    for (size_t k = 0; k < values.size(); ++k)
        stored = storeValue(contactNo, values[k].first, texts[k]) || stored;
    return stored;
}

bool VCardImporter::storeValue(int contactNo, const QString &infoType, QByteArrayView utf8)
{
    try {
        m_db.prepare(kUpsertValue).bind(1, m_bookNo).bind(2, contactNo).bind(3, infoType).bindUtf8(4, utf8).run();
        return true;
    } catch (const DatabaseError &) {
    }
    throwIfTransactionLost();
    return false;
}

// A failed write is skipped, unless SQLite has given up the whole
// transaction (disk full, I/O error): writing on would commit every later
// value on its own. BEGIN succeeds only outside a transaction.
void VCardImporter::throwIfTransactionLost()
{
    bool lost = false;
    try {
        m_db.exec("BEGIN;");
        lost = true;
        m_db.exec("ROLLBACK;");
    } catch (const DatabaseError &) {
    }
    if (lost)
        throw DatabaseError("the database abandoned the import transaction after a failed write");
}
