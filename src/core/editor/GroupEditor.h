#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class BookHistory;
class Groups;
class Database;

// The changes of a book's groups, each one Undo step: a contact's groups
// live in its CATEGORIES, a group card (GroupCard) in a contact of its own
// that the list never shows. A contact that joins a group with a card
// gets a UID when it has none, so that the card can name it. Deleting a
// group never deletes a contact. Every operation throws DatabaseError with
// the book unchanged.
class GroupEditor {
public:
    GroupEditor(Database &db, BookHistory &history, int bookNo) : m_db(db), m_history(history), m_bookNo(bookNo) { }

    // Puts the contacts in the group (made when there is none of that
    // name: a group made here has a 4.0 card). Returns the contacts changed.
    int AddToGroup(const QList<int> &contactNos, const QString &name);
    // Takes the contacts out of the group.
    int RemoveFromGroup(const QList<int> &contactNos, const QString &name);
    // A new, empty group with a card of its own; false when a group of
    // that name (any case) exists.
    bool CreateGroup(const QString &name);
    // Renames the group in its members' CATEGORIES and on its card.
    void RenameGroup(const QString &name, const QString &newName);
    // Takes the group out of its members' CATEGORIES and drops its card.
    void DeleteGroup(const QString &name);
    // Sets one contact's groups to exactly `names` (the details panel).
    void SetGroupsOf(int contactNo, const QStringList &names);

private:
    QString keptLines(int contactNo);
    void putKept(int contactNo, const QString &kept);
    // A new card contact for the group, numbered above every contact.
    int addCard(const QString &name);
    int cardOf(const QString &name);
    void record(const QList<int> &contactNos, int added, const std::function<void()> &change);
    // One Undo step over the group's members and card: each member's
    // groups become `rewrite` of them, then `onCard` runs for the card
    // when the group has one.
    void changeGroup(const Groups &groups, const QString &name,
        const std::function<QStringList(const QStringList &)> &rewrite, const std::function<void(int)> &onCard);

    Database &m_db;
    BookHistory &m_history;
    int m_bookNo;
};
