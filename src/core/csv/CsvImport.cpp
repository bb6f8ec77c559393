#include "core/csv/CsvImport.h"

#include "core/model/InfoTypes.h"
#include "core/store/ContactStore.h"
#include "core/store/ContactUpsert.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Position (from 1) and type of each column, in the order the values are
// stored: the first name of position 2 replaces the full name of position 1.
struct Column {
    int position;
    const char *type;
};
constexpr Column kStoringOrder[] = {
    {1, "FirstName"},
    {2, "FirstName"},
    {3, "MiddleName"},
    {4, "LastName"},
    {6, "Address"},
    {7, "AddressWork"},
    {5, "Birthday"},
    {8, "Organization"},
    {9, "Phone1"},
    {10, "Phone2"},
    {11, "Phone3"},
    {12, "Email1"},
    {13, "Email2"},
    {14, "Email3"},
    {15, "Website"},
    {16, "Notes"},
};

// The separators a header line may use, the given one first.
QList<QChar> separatorsToTry(QChar given)
{
    QList<QChar> order {given};
    for (const QChar c : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        if (!order.contains(c))
            order.append(c);
    }
    return order;
}

constexpr const char *kMaxContactNo = "select MAX(CONTACTNO) from CONTACTS;";

// A failed write is skipped, unless SQLite gave up the whole transaction
// with it (disk full, I/O error): every later value would then be committed
// on its own, so the import ends instead.
void requireTransaction(const Database &db)
{
    if (!db.inTransaction())
        throw DatabaseError("the database abandoned the import transaction after a failed write");
}

} // namespace

QStringList CsvImport::SplitLine(QStringView line, QChar separator, qsizetype maxFields)
{
    return CsvRecordReader::SplitLine(line, separator, maxFields);
}

// The first separator under which the first record is a header line wins;
// without a header the given separator holds and the columns go by position.
CsvImport::Layout CsvImport::FindLayout(const LineList &lines, QChar separator)
{
    Layout layout;
    for (const QChar candidate : separatorsToTry(separator)) {
        layout.reader.emplace(lines, candidate);
        CsvRecordReader::Record first;
        if (!layout.reader->next(first))
            break;
        layout.header = CsvHeaderMap::Recognise(first.fields);
        if (layout.header) {
            layout.reader->setMaxFields(layout.header->columns());
            layout.headerLastLine = first.lastLine;
            return layout;
        }
    }
    layout.reader.emplace(lines, separator, kColumns);
    return layout;
}

CsvImport::Values CsvImport::ByPosition(const QStringList &fields)
{
    Values values;
    for (const Column &c : kStoringOrder) {
        if (c.position <= fields.size())
            values.emplace_back(QString::fromLatin1(c.type), fields[c.position - 1]);
    }
    return values;
}

CsvImport::Values CsvImport::ByCaption(const CsvHeaderMap &header, const QStringList &fields)
{
    const ContactValues contact = header.Values(fields);
    Values values;
    for (int i = 0; i < InfoTypes::kCount; ++i)
        values.emplace_back(InfoTypes::all()[size_t(i)], contact[i]);
    return values;
}

bool CsvImport::Store(const Values &values, int bookNo, int contactNo)
{
    // A later value of the same type replaces an earlier one, as storing
    // them one after the other would.
    std::vector<const std::pair<QString, QString> *> kept;
    for (const auto &value : values) {
        if (value.second.isEmpty())
            continue;
        const auto same
            = std::find_if(kept.begin(), kept.end(), [&](const auto *k) { return k->first == value.first; });
        if (same != kept.end())
            *same = &value;
        else
            kept.push_back(&value);
    }
    if (kept.empty())
        return false;
    requireTransaction(m_db);
    try {
        Statement upsert = m_db.prepare(ContactUpsert(kept.size()).c_str());
        // UTF-8 bound without copies: the texts live until the statement ran.
        std::vector<QByteArray> texts;
        texts.reserve(kept.size());
        int index = 1;
        for (const auto *value : kept) {
            upsert.bind(index, bookNo).bind(index + 1, contactNo);
            if (const int type = InfoTypes::indexOf(value->first); type >= 0)
                upsert.bindUtf8(index + 2, InfoTypes::utf8Names()[size_t(type)]);
            else
                upsert.bind(index + 2, value->first);
            texts.push_back(value->second.toUtf8());
            upsert.bindUtf8(index + 3, texts.back());
            index += 4;
        }
        upsert.run();
        return true;
    } catch (const DatabaseError &) {
        // Nothing of a failed statement is left: store the values one by
        // one, so only a value that cannot be written is missing.
    }
    Values each;
    each.reserve(kept.size());
    for (const auto *value : kept)
        each.push_back(*value);
    return StoreEach(each, bookNo, contactNo);
}

bool CsvImport::StoreEach(const Values &values, int bookNo, int contactNo)
{
    bool stored = false;
    for (const auto &[type, value] : values) {
        requireTransaction(m_db);
        try {
            m_store.PutContactValue(bookNo, contactNo, type, value);
            stored = true;
        } catch (const DatabaseError &) {
        }
    }
    requireTransaction(m_db);
    return stored;
}

CsvImport::Result CsvImport::importCsvFile(
    const LineList &lines, QChar separator, int bookNo, int &activeContactNo, const Progress &progress)
{
    Result result;
    const int total = int(lines.size());
    Layout layout = FindLayout(lines, separator);
    if (layout.header) {
        result.header = layout.header->layoutName();
        result.skippedColumns = layout.header->skippedCaptions();
    }
    if (layout.header && progress && !progress(layout.headerLastLine + 1, total))
        return result;
    CsvRecordReader::Record record;
    // One transaction for the file: an import cut short by an error or a
    // kill leaves the book as it was before it.
    try {
        Transaction transaction(m_db);
        // The next number is counted on here rather than asked of the
        // table for every record: nothing else writes during the import.
        int nextNo = 1;
        {
            Statement max = m_db.prepare(kMaxContactNo);
            if (max.step())
                nextNo = int(max.integer(0) + 1);
        }
        // The records live no longer than one turn of the loop, the lines
        // the whole import: long fields need not be copied.
        layout.reader->setShareLines(true);
        while (layout.reader->next(record)) {
            ++result.records;
            result.unclosedQuotes = layout.reader->unclosedQuotes();
            const Values values = layout.header ? ByCaption(*layout.header, record.fields) : ByPosition(record.fields);
            activeContactNo = nextNo;
            if (Store(values, bookNo, nextNo)) {
                ++result.contacts;
                ++nextNo;
            }
            if (progress && !progress(record.lastLine + 1, total))
                break;
        }
        transaction.commit();
    } catch (const DatabaseError &e) {
        result.error = QString::fromUtf8(e.what());
        result.contacts = 0;
    }
    return result;
}
