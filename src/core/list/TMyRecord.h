#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// One row of the contact list. The name parts are kept as lengths inside
// FFullName, which joins them, so a row costs one text; the last-name-first
// form is built when it is asked for: a list load fills 100,000 rows, a
// view shows a few dozen.
struct TMyRecord {
    QString FFullName; // first, middle and last name joined by single spaces
    int FNo = 0; // the contact number
    int FirstLength = 0; // in UTF-16 code units; the first name starts FFullName
    int MiddleLength = 0;
    int LastLength = 0; // the last name ends FFullName

    // Builds the row from the stored UTF-8 of the three names, decoding
    // each straight into the full name.
    static TMyRecord FromUtf8(int no, QByteArrayView first, QByteArrayView middle, QByteArrayView last);

    QStringView FFirstName() const;
    QStringView FMiddleName() const;
    // The last name as stored.
    QStringView FLastName() const;
    // "Last, First Middle", or the parts that exist.
    QString FFullName2() const;
};
