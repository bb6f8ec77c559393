#include "core/csv/CsvImport.h"

#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/InfoTypes.h"
#include "core/store/Transaction.h"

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

} // namespace

QStringList CsvImport::SplitLine(QStringView line, QChar separator, qsizetype maxFields)
{
    return CsvRecordReader::SplitLine(line, separator, maxFields);
}

// The first separator under which the first record is a header line wins;
// without a header the given separator holds and the columns go by position.
CsvImport::Layout CsvImport::FindLayout(const QStringList &lines, QChar separator)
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

bool CsvImport::Store(const Values &values, int bookNo, int &activeContactNo)
{
    // The store swallows a failed write. When SQLite gives up the whole
    // transaction with it (disk full, I/O error), every later value would
    // be committed on its own: the import ends instead.
    const auto requireTransaction = [this] {
        if (!m_db.inTransaction())
            throw DatabaseError("the database abandoned the import transaction after a failed write");
    };
    bool stored = false;
    activeContactNo = 0;
    requireTransaction();
    m_store.ActiveContactNoBul(activeContactNo);
    for (const auto &[type, value] : values) {
        if (!value.isEmpty()) {
            requireTransaction();
            m_store.SaveContactValue(bookNo, activeContactNo, type, value);
            stored = true;
        }
    }
    requireTransaction();
    return stored;
}

CsvImport::Result CsvImport::CSVYukle(
    const QStringList &lines, QChar separator, int bookNo, int &activeContactNo, const Progress &progress)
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
        while (layout.reader->next(record)) {
            ++result.records;
            result.unclosedQuotes = layout.reader->unclosedQuotes();
            const Values values = layout.header ? ByCaption(*layout.header, record.fields) : ByPosition(record.fields);
            if (Store(values, bookNo, activeContactNo))
                ++result.contacts;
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
