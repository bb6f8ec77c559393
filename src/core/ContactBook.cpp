/*
 * Keeps the state of the open book and announces its changes through signals. The book index,
 * contact, unsaved flag and sort setters compare first and return early on an unchanged value. The
 * active book number and the list filters are stored without a signal and only take effect at the
 * next load. Loading, group lookups and sorting are handed to the ContactList member together with
 * the active book number and the sort order.
 */
#include "core/ContactBook.h"

ContactBook::ContactBook(QObject *parent) : QObject(parent)
{
}

void ContactBook::setBooks(const QStringList &books, int index)
{
    m_books = books;
    // An index outside the list becomes -1: with three books, 3 or -2 selects none. booksChanged
    // fires here even when nothing changed.
    m_bookIndex = (index >= 0 && index < m_books.size()) ? index : -1;
    Q_EMIT booksChanged();
}

void ContactBook::setBookIndex(int index)
{
    if (index == m_bookIndex)
        return;
    m_bookIndex = index;
    Q_EMIT booksChanged();
}

// Nothing is announced: the number is only read by the next load, groups or wholeBookRows.
void ContactBook::setActiveBookNo(int bookNo)
{
    m_activeBookNo = bookNo;
}

void ContactBook::setActiveContactNo(int contactNo)
{
    if (contactNo == m_activeContactNo)
        return;
    m_activeContactNo = contactNo;
    Q_EMIT contactChanged(contactNo);
}

void ContactBook::setUnsavedChanges(bool unsaved)
{
    if (unsaved == m_unsavedChanges)
        return;
    m_unsavedChanges = unsaved;
    Q_EMIT unsavedChanged(unsaved);
}

void ContactBook::setLetterFilter(const QString &letter)
{
    m_list.LetterFilter = letter;
}

void ContactBook::setSearchText(const QString &text)
{
    m_list.SearchText = text;
}

void ContactBook::setSearchMode(SearchMode mode)
{
    m_list.SearchIn = mode;
}

void ContactBook::setGroupFilter(const QString &group)
{
    m_list.GroupFilter = group;
}

void ContactBook::setNewContactAfterLoad(bool on)
{
    m_list.NewContactAfterLoad = on;
}

void ContactBook::forgetAppliedLetter()
{
    m_list.AppliedLetter.clear();
}

bool ContactBook::load(Database &db)
{
    const bool loaded = m_list.LoadNow(db, m_activeBookNo, m_list.LetterFilter, m_list.SearchText, m_sortByLastName);
    // listChanged fires whether or not the query succeeded.
    Q_EMIT listChanged();
    return loaded;
}

void ContactBook::clearRows()
{
    m_list.ListRows.clear();
    Q_EMIT listChanged();
}

const Groups &ContactBook::groups(Database &db)
{
    return m_list.BookGroups(db, m_activeBookNo);
}

void ContactBook::setSortByLastName(bool byLastName)
{
    if (byLastName == m_sortByLastName)
        return;
    m_sortByLastName = byLastName;
    Q_EMIT sortChanged(byLastName);
}

void ContactBook::sortRows(bool byLastName)
{
    // sortChanged fires only on a real change, but the rows below are re-sorted on every call.
    setSortByLastName(byLastName);
    if (byLastName)
        m_list.SortByLastName();
    else
        m_list.SortByFullName();
}
