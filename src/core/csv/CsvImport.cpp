#include "core/csv/CsvImport.h"

#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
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

bool isBlank(QStringView line)
{
    for (const QChar c : line) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

QStringList CsvImport::SplitLine(QStringView line, QChar separator, qsizetype maxFields)
{
    QStringList fields;
    qsizetype start = 0;
    while (fields.size() < maxFields) {
        const qsizetype at = line.indexOf(separator, start);
        if (at < 0) {
            fields.append(line.sliced(start).toString());
            break;
        }
        fields.append(line.sliced(start, at - start).toString());
        start = at + 1;
    }
    return fields;
}

CsvImport::Result CsvImport::CSVYukle(
    const QStringList &lines, QChar separator, int bookNo, int &activeContactNo, const Progress &progress)
{
    Result result;
    const int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        const QString &line = lines[i];
        if (isBlank(line))
            continue;
        const QStringList fields = SplitLine(line, separator);

        bool stored = false;
        activeContactNo = 0;
        m_store.ActiveContactNoBul(activeContactNo);
        try {
            Transaction transaction(m_db);
            for (const Column &c : kStoringOrder) {
                if (c.position <= fields.size() && !fields[c.position - 1].isEmpty()) {
                    m_store.SaveContactValue(
                        bookNo, activeContactNo, QString::fromLatin1(c.type), fields[c.position - 1]);
                    stored = true;
                }
            }
            transaction.commit();
        } catch (const DatabaseError &e) {
            result.error = QString::fromUtf8(e.what());
            return result;
        }
        if (stored)
            ++result.contacts;
        if (progress && !progress(i + 1, total))
            break;
    }
    return result;
}
