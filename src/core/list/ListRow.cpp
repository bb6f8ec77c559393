/*
 * Decodes a contact's three stored UTF-8 name parts into one joined full name and records each
 * part's length, so the accessors return views into that single string and the last-name-first
 * form is built from those views only when asked.
 */
#include "core/list/ListRow.h"

#include "core/text/ListText.h"

#include <QStringDecoder>

ListRow ListRow::FromUtf8(int no, QByteArrayView first, QByteArrayView middle, QByteArrayView last)
{
    ListRow row;
    row.contactNo = no;
    if (first.isEmpty() && middle.isEmpty() && last.isEmpty())
        return row;
    const QByteArrayView parts[] = {first, middle, last};
    int *const lengths[] = {&row.firstLength, &row.middleLength, &row.lastLength};
    // Stateless: a broken sequence at the end of one part must not swallow
    // the start of the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // requiredSpace gives an upper bound per part; the two extra slots hold the blanks, and the
    // surplus is cut off by the truncate at the end.
    qsizetype room = 2; // the blanks between the parts
    for (const QByteArrayView part : parts)
        room += decoder.requiredSpace(part.size());
    row.fullName = QString(room, Qt::Uninitialized);
    QChar *const begin = row.fullName.data();
    QChar *out = begin;
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty())
            continue;
        // Parts after the first written one leave one slot for a blank, filled only when the part
        // decodes to something. Example: first empty, middle "Ann", last "Lee" gives "Ann Lee"
        // with lengths 0, 3, 3.
        QChar *const start = out == begin ? out : out + 1;
        QChar *const end = decoder.appendToBuffer(start, parts[i]);
        if (end == start)
            continue;
        if (start != out)
            *out = QLatin1Char(' ');
        *lengths[i] = int(end - start);
        out = end;
    }
    row.fullName.truncate(out - begin);
    return row;
}

QStringView ListRow::firstName() const
{
    return QStringView(fullName).first(firstLength);
}

QStringView ListRow::middleName() const
{
    if (middleLength == 0)
        return {};
    // The middle name starts after the first name and its blank, or at 0 without a first name: in
    // "Ann Lee" with lengths 0, 3, 3 it is "Ann".
    return QStringView(fullName).sliced(firstLength > 0 ? firstLength + 1 : 0, middleLength);
}

QStringView ListRow::lastName() const
{
    return QStringView(fullName).last(lastLength);
}

QString ListRow::lastNameFirst() const
{
    return ListText::BuildLastNameFirst(firstName(), middleName(), lastName());
}
