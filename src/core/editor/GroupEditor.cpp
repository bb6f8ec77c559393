/*
 * Applies group changes to a book's CONTACTS rows. A contact's groups sit in its OtherProperties
 * value as CATEGORIES lines, and each group card is a separate contact row of type
 * Groups::kCardType. Each public operation reads the current groups with Groups::Read. It then
 * runs its writes inside a Transaction, inside a BookHistory recording, so the change becomes one
 * Undo step. keptLines and putKept read and write the kept-lines value, and addCard numbers a new
 * card contact above every CONTACTNO in the table.
 */
#include "core/editor/GroupEditor.h"

#include "core/history/BookHistory.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"
#include "core/vcard/CategoryLines.h"
#include "core/vcard/GroupCard.h"
#include "core/vcard/Groups.h"

#include <QSet>

#include <algorithm>

namespace {

// Every statement binds by position: 1 BOOKNO, 2 CONTACTNO, 3 INFOTYPE, 4 INFOVALUE.
constexpr const char *kSelectValue = "select INFOVALUE from CONTACTS where BOOKNO=:B and CONTACTNO=:C and INFOTYPE=:T;";
// Inserts the row or, when the (BOOKNO, CONTACTNO, INFOTYPE) key already exists, replaces only its
// value, so one statement serves new and existing rows alike.
constexpr const char *kUpsertValue
    = "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (:B, :C, :T, :V) "
      "ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;";
constexpr const char *kDeleteValue = "delete from CONTACTS where BOOKNO=:B and CONTACTNO=:C and INFOTYPE=:T;";
constexpr const char *kDeleteContact = "delete from CONTACTS where BOOKNO=:B and CONTACTNO=:C;";
// The maximum is taken over all books, not only this one, so a new card number is above every
// contact in the table.
constexpr const char *kMaxContactNo = "select MAX(CONTACTNO) from CONTACTS;";

// The INFOTYPE holding a contact's kept vCard lines, where CategoryLines finds its CATEGORIES and
// UID.
const QString kKept = QStringLiteral("OtherProperties");

} // namespace

QString GroupEditor::keptLines(int contactNo)
{
    Statement q = m_db.prepare(kSelectValue);
    q.bind(1, m_bookNo).bind(2, contactNo).bind(3, kKept);
    // A missing row reads as empty text, the same value putKept treats as "no row".
    return q.step() ? q.text(0) : QString();
}

void GroupEditor::putKept(int contactNo, const QString &kept)
{
    // An empty value deletes the row rather than storing an empty one.
    if (kept.isEmpty())
        m_db.prepare(kDeleteValue).bind(1, m_bookNo).bind(2, contactNo).bind(3, kKept).run();
    else
        m_db.prepare(kUpsertValue).bind(1, m_bookNo).bind(2, contactNo).bind(3, kKept).bind(4, kept).run();
}

int GroupEditor::cardOf(const QString &name)
{
    Groups groups;
    groups.Read(m_db, m_bookNo);
    const Groups::Group *group = groups.find(name);
    return group ? group->cardContactNo : 0;
}

int GroupEditor::addCard(const QString &name)
{
    qint64 highest = 0;
    {
        Statement q = m_db.prepare(kMaxContactNo);
        if (q.step())
            highest = q.integer(0);
    }
    // The card takes the number one above the highest CONTACTNO, e.g. 41 when the highest is 40.
    const int contactNo = int(highest + 1);
    m_db.prepare(kUpsertValue)
        .bind(1, m_bookNo)
        .bind(2, contactNo)
        .bind(3, Groups::kCardType)
        .bind(4, GroupCard::New(name).ToStored())
        .run();
    return contactNo;
}

void GroupEditor::record(const QList<int> &contactNos, int added, const std::function<void()> &change)
{
    // Returns contactNos.size() + added as the step's count, e.g. 3 contacts joining a new group
    // give 4.
    m_history.RecordChanges(HistoryStep::Kind::Groups, m_bookNo, contactNos, [&]() -> qint64 {
        Transaction transaction(m_db);
        // commit runs only after change() returns, so an exception thrown from change skips it.
        change();
        transaction.commit();
        return contactNos.size() + added;
    });
}

int GroupEditor::AddToGroup(const QList<int> &contactNos, const QString &name)
{
    const QString groupName = name.trimmed();
    if (groupName.isEmpty() || contactNos.isEmpty())
        return 0;
    Groups groups;
    groups.Read(m_db, m_bookNo);
    const Groups::Group *group = groups.find(groupName);
    // A group new here is written as a card in 4.0 files: its members need
    // a UID to be named there.
    const bool withCard = !group || group->cardContactNo > 0;
    // An existing group keeps its stored spelling rather than the one typed.
    const QString spelling = group ? group->name : groupName;
    int changed = 0;
    // `added` is 1 only for a new group, counting the card that addCard writes.
    record(contactNos, group ? 0 : 1, [&] {
        if (!group)
            addCard(spelling);
        for (const int contactNo : contactNos) {
            const QString before = keptLines(contactNo);
            QString after
                = CategoryLines::WithNames(before, CategoryLines::Added(CategoryLines::Names(before), spelling));
            if (withCard && CategoryLines::Uid(after).isEmpty())
                after = CategoryLines::WithUid(after, CategoryLines::NewUid());
            // Only contacts whose kept lines actually change are written and counted, so a contact
            // already in the group adds nothing.
            if (after != before) {
                putKept(contactNo, after);
                ++changed;
            }
        }
    });
    return changed;
}

int GroupEditor::RemoveFromGroup(const QList<int> &contactNos, const QString &name)
{
    int changed = 0;
    // Only CATEGORIES change here; no card is touched and no UID is removed.
    record(contactNos, 0, [&] {
        for (const int contactNo : contactNos) {
            const QString before = keptLines(contactNo);
            const QString after
                = CategoryLines::WithNames(before, CategoryLines::Removed(CategoryLines::Names(before), name));
            if (after != before) {
                putKept(contactNo, after);
                ++changed;
            }
        }
    });
    return changed;
}

bool GroupEditor::CreateGroup(const QString &name)
{
    const QString groupName = name.trimmed();
    if (groupName.isEmpty())
        return false;
    Groups groups;
    groups.Read(m_db, m_bookNo);
    if (groups.find(groupName))
        return false;
    // With no contacts and `added` 1, the step counts the new card alone.
    record({}, 1, [&] { addCard(groupName); });
    return true;
}

void GroupEditor::RenameGroup(const QString &name, const QString &newName)
{
    const QString to = newName.trimmed();
    Groups groups;
    groups.Read(m_db, m_bookNo);
    const Groups::Group *group = groups.find(name);
    // Nothing happens when the group is unknown, the new name is blank, or the new name equals the
    // stored spelling exactly; a change of case alone is still a rename.
    if (!group || to.isEmpty() || to == group->name)
        return;
    changeGroup(
        groups, name,
        [&](const QStringList &names) { return CategoryLines::Added(CategoryLines::Removed(names, name), to); },
        [&](int card) {
            Statement q = m_db.prepare(kSelectValue);
            q.bind(1, m_bookNo).bind(2, card).bind(3, Groups::kCardType);
            // A missing card row reads as empty text, which FromStored then receives and which is
            // renamed all the same.
            const GroupCard renamed = GroupCard::FromStored(q.step() ? q.text(0) : QString()).renamed(to);
            m_db.prepare(kUpsertValue)
                .bind(1, m_bookNo)
                .bind(2, card)
                .bind(3, Groups::kCardType)
                .bind(4, renamed.ToStored())
                .run();
        });
}

void GroupEditor::DeleteGroup(const QString &name)
{
    Groups groups;
    groups.Read(m_db, m_bookNo);
    if (!groups.find(name))
        return;
    changeGroup(
        groups, name, [&](const QStringList &names) { return CategoryLines::Removed(names, name); },
        [&](int card) { m_db.prepare(kDeleteContact).bind(1, m_bookNo).bind(2, card).run(); });
}

void GroupEditor::changeGroup(const Groups &groups, const QString &name,
    const std::function<QStringList(const QStringList &)> &rewrite, const std::function<void(int)> &onCard)
{
    const Groups::Group *group = groups.find(name);
    const QSet<int> members = groups.Members(name);
    // Members are sorted into number order, and the card, when there is one, is appended last.
    QList<int> touched(members.begin(), members.end());
    std::sort(touched.begin(), touched.end());
    const int card = group ? group->cardContactNo : 0;
    if (card > 0)
        touched.append(card);
    // The step's count is touched.size(): the members plus one when there is a card.
    m_history.Record({HistoryStep::Kind::Groups, touched.size(), {}}, m_bookNo, touched, [&] {
        Transaction transaction(m_db);
        // Each member is written without comparing before and after, unlike AddToGroup.
        for (const int contactNo : members) {
            const QString before = keptLines(contactNo);
            putKept(contactNo, CategoryLines::WithNames(before, rewrite(CategoryLines::Names(before))));
        }
        if (card > 0)
            onCard(card);
        transaction.commit();
    });
}

void GroupEditor::SetGroupsOf(int contactNo, const QStringList &names)
{
    Groups groups;
    groups.Read(m_db, m_bookNo);
    QList<int> cards;
    bool needsUid = false;
    for (const QString &name : names) {
        const Groups::Group *group = groups.find(name);
        // A UID is needed when any named group is new or has a card. `cards` gets one 0 per new
        // name and is used only for its size.
        needsUid = needsUid || !group || group->cardContactNo > 0;
        if (!group)
            cards.append(0);
    }
    record({contactNo}, int(cards.size()), [&] {
        for (const QString &name : names) {
            // New groups get a card before the categories are set. The card takes the trimmed
            // name, while `names` goes to CATEGORIES as given.
            if (!groups.find(name))
                addCard(name.trimmed());
        }
        const QString before = keptLines(contactNo);
        QString after = CategoryLines::WithNames(before, names);
        // No UID is added when the contact is left in no group.
        if (needsUid && !names.isEmpty() && CategoryLines::Uid(after).isEmpty())
            after = CategoryLines::WithUid(after, CategoryLines::NewUid());
        if (after != before)
            putKept(contactNo, after);
    });
}
