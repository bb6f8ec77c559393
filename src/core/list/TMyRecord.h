#pragma once

#include <QString>

// One row of the contact list.
struct TMyRecord {
    QString FFullName;  // first, middle and last name joined by single spaces
    QString FFullName2; // the last-name-first form
    QString FLastName;  // the last name as stored
    QString FNo;        // the contact number in decimal
};
