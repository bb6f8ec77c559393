#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

// One change of the book that Undo and Redo can take back and bring again.
//
// A step names the contacts it touched as ranges of contact numbers in one
// book. The rows of those contacts are in one of two places: the side that
// is current lives in CONTACTS, the other side is kept by the history,
// either as rows of its own table or, for a large addition to a small
// book, as a copy of the whole working database. Undo and Redo swap the
// two sides.
struct HistoryStep {
    enum class Kind { Save, Delete, Import, Merge, Restore, NotDuplicates, Sync, Groups };

    Kind kind = Kind::Save;
    // How many contacts the step touched; the menu names the step by it.
    qint64 contacts = 0;
    // The contact's name, for a step on one contact (a Save).
    QString name;
    int bookNo = 0;
    // The contact the list selects after Undo or Redo.
    int focusContactNo = 0;

    // Contact numbers in (first, second], in bookNo.
    std::vector<std::pair<qint64, qint64>> ranges;
    // The kept side as rows of the history table: row numbers first..last
    // (none when last < first).
    qint64 firstRow = 1;
    qint64 lastRow = 0;
    // The kept side as a copy of the whole working database, or empty.
    QString bookCopy;
    // Bytes the kept side takes.
    qint64 bytes = 0;
};
