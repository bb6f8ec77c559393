#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// One row of the contact list. The name parts are kept as lengths inside
// fullName, which joins them, so a row costs one text; the last-name-first
// form is built when it is asked for: a list load fills 100,000 rows, a
// view shows a few dozen.
struct ListRow {
    QString fullName; // first, middle and last name joined by single spaces
    int contactNo = 0; // the contact number
    int firstLength = 0; // in UTF-16 code units; the first name starts fullName
    int middleLength = 0;
    int lastLength = 0; // the last name ends fullName

    // Builds the row from the stored UTF-8 of the three names, decoding
    // each straight into the full name.
    static ListRow FromUtf8(int no, QByteArrayView first, QByteArrayView middle, QByteArrayView last);

    QStringView firstName() const;
    QStringView middleName() const;
    // The last name as stored.
    QStringView lastName() const;
    // "Last, First Middle", or the parts that exist.
    QString lastNameFirst() const;
};
