#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The groups of a book: every name a contact's CATEGORIES list, and every
// group card (GroupCard) stored in the book, one group per name whatever
// its case. A contact's groups are its CATEGORIES: the import adds the
// groups of the cards that name a contact to that contact's CATEGORIES.
class Groups {
public:
    struct Group {
        QString name; // the card's spelling, else the first one met
        int count = 0; // contacts that list it
        int cardContactNo = 0; // the group card's number, 0 when it has none
    };

    // The information type a group card is stored under.
    static inline const QString kCardType = QStringLiteral("GroupCard");

    // Reads the book's groups in one query. Throws DatabaseError.
    void Read(Database &db, int bookNo);

    // The groups ordered by name, case ignored.
    const std::vector<Group> &list() const { return m_groups; }
    // The group of that name (any case), or nullptr.
    const Group *find(QStringView name) const;
    // The groups the contact is in, as its CATEGORIES spell them.
    QStringList Of(int contactNo) const { return m_byContact.value(contactNo); }
    // The contacts in the group of that name (any case).
    QSet<int> Members(QStringView name) const;
    // The same straight from the book, reading only the kept lines that
    // may name the group: the list filter's query. Throws DatabaseError.
    static QSet<int> MembersOf(Database &db, int bookNo, const QString &name);

private:
    void add(const QString &name, int contactNo);

    std::vector<Group> m_groups;
    QHash<QString, size_t> m_index; // CategoryLines::NameKey -> position in m_groups
    QHash<int, QStringList> m_byContact;
    QHash<QString, QSet<int>> m_members; // by NameKey
};
