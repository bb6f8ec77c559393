#pragma once

#include "core/list/ContactList.h"
#include "core/search/SearchMode.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Database;

// The open address book as the windows and the command line see it: the
// book list and the active book, the contact the details panel edits, the
// listed rows with their filters and sort order, and whether the run holds
// changes not yet written out. The state changes only through these
// functions, and each change is announced, so a window can follow it
// instead of being told by every caller.
class ContactBook : public QObject {
    Q_OBJECT
public:
    explicit ContactBook(QObject *parent = nullptr);

    // The address books (normally the one default book) and the index of
    // the selected one, -1 for none.
    const QStringList &books() const { return m_books; }
    int bookIndex() const { return m_bookIndex; }
    void setBooks(const QStringList &books, int index);
    void setBookIndex(int index);
    int activeBookNo() const { return m_activeBookNo; }
    void setActiveBookNo(int bookNo);

    // The contact the details panel shows and Save writes into; 0 for a
    // new contact not stored yet.
    int activeContactNo() const { return m_activeContactNo; }
    void setActiveContactNo(int contactNo);

    // The book differs from what was last written to a vCard file.
    bool unsavedChanges() const { return m_unsavedChanges; }
    void setUnsavedChanges(bool unsaved);

    // The listed rows and the filters that chose them.
    const ContactList &list() const { return m_list; }
    void setLetterFilter(const QString &letter);
    void setSearchText(const QString &text);
    void setSearchMode(SearchMode mode);
    void setGroupFilter(const QString &group);
    // The next load selects no contact: the panel starts a new one.
    void setNewContactAfterLoad(bool on);
    // Forgets the letter the last load applied, so the next load filters
    // again from the whole book.
    void forgetAppliedLetter();
    // Builds the rows of the active book with the current filters and sort
    // order. False when the list query failed (the list is then empty).
    bool load(Database &db);
    // Every row of the active book whatever the filters, in the sort order:
    // the rows kept from the last load, brought up to date with the
    // contacts written since.
    const std::vector<ListRow> &wholeBookRows(Database &db)
    {
        return m_list.WholeBook(db, m_activeBookNo, m_sortByLastName);
    }
    // Empties the list (a fresh database has no rows yet).
    void clearRows();
    // The active book's group names, read once per change of the database.
    const Groups &groups(Database &db);

    // The checked sort order: by last name instead of first name.
    bool sortByLastName() const { return m_sortByLastName; }
    // Sets the order for the next load without touching the rows.
    void setSortByLastName(bool byLastName);
    // Re-sorts the listed rows in the order: the same rows, so only
    // sortChanged is announced.
    void sortRows(bool byLastName);

Q_SIGNALS:
    // The book list or the selected book's index.
    void booksChanged();
    void contactChanged(int contactNo);
    void unsavedChanged(bool unsaved);
    // The rows were loaded anew (or emptied).
    void listChanged();
    void sortChanged(bool byLastName);

private:
    QStringList m_books;
    int m_bookIndex = -1;
    int m_activeBookNo = 0;
    int m_activeContactNo = 0;
    bool m_unsavedChanges = false;
    ContactList m_list;
    bool m_sortByLastName = false;
};
