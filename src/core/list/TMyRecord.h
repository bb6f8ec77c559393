#pragma once

#include <QString>

// One row of the contact list. The last-name-first form is built when it is
// asked for: a list load fills 100,000 rows, a view shows a few dozen.
struct TMyRecord {
    QString FFullName; // first, middle and last name joined by single spaces
    QString FLastName; // the last name as stored
    int FNo = 0; // the contact number
    QString FFirstName;
    QString FMiddleName;

    // "Last, First Middle", or the parts that exist.
    QString FFullName2() const;
};
