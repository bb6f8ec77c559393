#pragma once

#include "core/ContactBook.h"

// One value of the ContactBook under the name it had as a public field of
// Workspace. Reads and writes go through the book's accessors, so its
// signals still fire; code that reads `workspace.ActiveBookNo` keeps
// building while it moves to workspace.book().
template <typename T, T (ContactBook::*Get)() const, void (ContactBook::*Set)(T)> class BookField {
public:
    explicit BookField(ContactBook &book) : m_book(book) { }
    BookField(const BookField &) = delete;
    BookField &operator=(const BookField &) = delete;

    operator T() const { return (m_book.*Get)(); }
    BookField &operator=(T value)
    {
        (m_book.*Set)(value);
        return *this;
    }

private:
    ContactBook &m_book;
};
