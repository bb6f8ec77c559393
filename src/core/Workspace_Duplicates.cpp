// Finding contacts that are one person, merging them and marking those
// that are not.
#include "core/Workspace.h"
#include "core/merge/BookFacts.h"
#include "core/merge/DuplicateValues.h"
#include "core/merge/IncludeRule.h"
#include "core/merge/PhoneNumbers.h"
#include "core/store/ConnectionScope.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"
#include "core/vcard/VCardProperty.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace {

// True when at least one info type of the contact has a stored row; a contact with no rows at all
// counts as absent.
bool hasRows(const ContactRows &rows)
{
    return std::any_of(rows.values.begin(), rows.values.end(), [](const auto &v) { return v.has_value(); });
}

} // namespace

std::vector<DuplicateGroup> Workspace::FindDuplicateGroups()
{
    // The scope closes the connection once the facts are read.
    const ConnectionScope connection(m_db);
    // The facts come from wholeBookRows, not the listed rows, so the letter and search filters
    // never narrow the search.
    return DuplicateGroups::Find(BookFacts::Read(m_db, m_book.activeBookNo(), m_book.wholeBookRows(m_db)));
}

// Rows are grouped by the row they repeat. Each group starts a kept set with the keeper. A
// repeating row is a copy when it matches any kept contact without a not-duplicate mark between
// them. Otherwise it joins the kept set and counts as differing, so later rows are also checked
// against it. Example: keeper 2 with rows 5 and 7. If 5 differs, then 7 is compared with both 2
// and 5.
Workspace::DuplicateCopies Workspace::FindDuplicateCopies()
{
    // Each repeated name with the rows that repeat it, in list order.
    std::map<int, QList<int>> repeats;
    // The map orders groups by keeper row, so the rows collected below follow keeper order, not
    // list order.
    for (const auto &[row, keeper] : m_book.list().FindDuplicatePairs(QLocale()))
        repeats[keeper].append(row);
    DuplicateCopies copies;
    if (repeats.empty())
        return copies;
    PhoneNumbers numbers;
    ContactReader reader(m_db);
    {
        const ConnectionScope connection(m_db);
        const ContactReader::Batch batch(m_db);
        // Rows are list positions; the list maps each to its contact number in the active book.
        const auto read = [&](int row) { return reader.Read(m_book.activeBookNo(), m_book.list().ContactNoAt(size_t(row))); };
        for (const auto &[keeper, rows] : repeats) {
            std::vector<ContactValues> kept {read(keeper)};
            std::vector<ContactFacts> keptFacts {ContactFacts::From(0, kept.back(), numbers)};
            for (int row : rows) {
                ContactValues values = read(row);
                const ContactFacts facts = ContactFacts::From(0, values, numbers);
                bool copy = false;
                // The loop stops at the first kept contact that this row copies.
                for (size_t k = 0; k < kept.size() && !copy; ++k)
                    copy = !ContactFacts::Marked(facts, keptFacts[k])
                        && DuplicateValues::IsCopy(values, kept[k], numbers);
                if (copy) {
                    copies.rows.append(row);
                    copies.names.append(m_book.list().ListRows[size_t(row)].fullName);
                } else {
                    ++copies.differing;
                    kept.push_back(std::move(values));
                    keptFacts.push_back(facts);
                }
            }
        }
    }
    // Collected per keeper, the rows can be out of list order. Sorting the (row, name) pairs
    // restores list order and keeps each name beside its row. Example: keeper 1 with row 8, then
    // keeper 3 with row 4, gives 8,4, which sorts to 4,8.
    std::vector<std::pair<int, QString>> ordered;
    for (qsizetype i = 0; i < copies.rows.size(); ++i)
        ordered.emplace_back(copies.rows[i], copies.names[i]);
    std::sort(ordered.begin(), ordered.end());
    copies.rows.clear();
    copies.names.clear();
    for (const auto &[row, name] : ordered) {
        copies.rows.append(row);
        copies.names.append(name);
    }
    return copies;
}

std::vector<ContactValues> Workspace::ReadContacts(const QList<int> &contactNos)
{
    const ConnectionScope connection(m_db);
    ContactReader reader(m_db);
    std::vector<ContactValues> contacts;
    const ContactReader::Batch batch(m_db);
    // One read per number, so the result lines up index by index with contactNos, duplicates
    // included.
    for (int no : contactNos)
        contacts.push_back(reader.Read(m_book.activeBookNo(), no));
    return contacts;
}

std::vector<DuplicateGroup> Workspace::DuplicateGroupsAmong(const QList<int> &contactNos)
{
    const std::vector<ContactValues> contacts = ReadContacts(contactNos);
    std::vector<ContactFacts> facts;
    for (qsizetype i = 0; i < contactNos.size(); ++i) {
        // A contact read back empty is left out, so it never joins a group.
        if (!contacts[size_t(i)].isEmpty())
            facts.push_back(ContactFacts::From(contactNos[i], contacts[size_t(i)]));
    }
    return DuplicateGroups::Find(facts);
}

bool Workspace::MergesWithoutConflict(const DuplicateGroup &group)
{
    return IncludeRule::MergesUnasked(ReadContacts(QList<int>(group.contactNos.begin(), group.contactNos.end())));
}

// This first pass runs outside any transaction; it decides which contacts the history step
// records. With none present the result is 0. With one present it returns that contact, records
// nothing and leaves the unsaved mark alone.
int Workspace::MergeContacts(const QList<int> &contactNos, const MergeChoices &choices)
{
    const ConnectionScope connection(m_db);
    ContactReader reader(m_db);
    QList<int> present;
    for (int no : contactNos) {
        if (hasRows(reader.ReadRows(m_book.activeBookNo(), no)))
            present.append(no);
    }
    int survivor = present.value(0);
    if (present.size() > 1) {
        // One step for Undo: the rows of every merged contact come back.
        m_history.Record({HistoryStep::Kind::Merge, present.size(), {}}, m_book.activeBookNo(), present,
            [&] { survivor = applyMerge(present, choices); });
        m_book.setUnsavedChanges(true);
    }
    return survivor;
}

// Contacts are read again inside the transaction, so what is merged is exactly what gets deleted.
int Workspace::applyMerge(const QList<int> &contactNos, const MergeChoices &choices)
{
    Transaction transaction(m_db);
    ContactReader reader(m_db);
    // Read inside the transaction: what is merged is what is deleted.
    QList<int> present;
    std::vector<ContactRows> rows;
    std::vector<ContactValues> values;
    for (int no : contactNos) {
        ContactRows r = reader.ReadRows(m_book.activeBookNo(), no);
        if (!hasRows(r))
            continue;
        ContactValues v;
        for (int i = 0; i < InfoTypes::kCount; ++i)
            v[i] = r.values[size_t(i)].value_or(QString());
        present.append(no);
        rows.push_back(std::move(r));
        values.push_back(std::move(v));
    }
    if (present.isEmpty())
        return 0;
    const int survivor = present.first();
    MergePlan::Choices planned;
    // Choices are keyed by contact number, while MergePlan wants an index into the present
    // contacts. A choice naming a contact that is no longer present is dropped.
    for (const auto &[field, contactNo] : choices) {
        if (const qsizetype at = present.indexOf(contactNo); at >= 0)
            planned[field] = size_t(at);
    }
    const ContactValues merged = MergePlan::Merge(values, planned);
    const auto &types = InfoTypes::all();
    // Only what changed is written: an empty value where the survivor has
    // no row needs none.
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const std::optional<QString> &before = rows.front().values[size_t(i)];
        // A field is written when the survivor's row differs, or when it has no row and the merged
        // value is non-empty. Example: no row and "" gives no write; "a" and "" writes "".
        if (before ? *before != merged[i] : !merged[i].isEmpty())
            m_store.PutContactValue(m_book.activeBookNo(), survivor, types[size_t(i)], merged[i]);
    }
    for (qsizetype k = 1; k < present.size(); ++k) {
        // Index 0 is the survivor. A failed delete throws before commit, so nothing of the merge
        // stays.
        if (!m_store.DeleteContact(m_book.activeBookNo(), present[k]))
            throw DatabaseError("A merged contact could not be deleted.");
    }
    transaction.commit();
    return survivor;
}

// Each contact gets one mark line for every other contact's token. Lines already present are not
// added again, and a contact is rewritten only when its line count grew. Example: for three
// contacts, each gets two lines; marking them again writes nothing.
void Workspace::MarkNotDuplicates(const QList<int> &contactNos)
{
    {
        const ConnectionScope connection(m_db);
        // One step for Undo: the marks are kept lines like any other.
        m_history.Record({HistoryStep::Kind::NotDuplicates, contactNos.size(), {}}, m_book.activeBookNo(), contactNos, [&] {
            Transaction transaction(m_db);
            ContactReader reader(m_db);
            std::vector<ContactValues> values;
            std::vector<ContactFacts> facts;
            for (int no : contactNos) {
                values.push_back(reader.Read(m_book.activeBookNo(), no));
                facts.push_back(ContactFacts::From(no, values.back()));
            }
            for (size_t a = 0; a < facts.size(); ++a) {
                QStringList lines = KeptLines::Split(values[a][InfoTypes::kOtherProperties]);
                const qsizetype before = lines.size();
                for (size_t b = 0; b < facts.size(); ++b) {
                    const QString line = NotDuplicateMark::Line(facts[b].Token());
                    if (a != b && !lines.contains(line))
                        lines.append(line);
                }
                if (lines.size() != before)
                    m_store.PutContactValue(m_book.activeBookNo(), facts[a].contactNo,
                        InfoTypes::all()[size_t(InfoTypes::kOtherProperties)], KeptLines::Join(lines));
            }
            transaction.commit();
        });
    }
    // The unsaved mark is set even when every mark already existed.
    m_book.setUnsavedChanges(true);
}
