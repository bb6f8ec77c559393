/*
 * Decodes a contact's three stored UTF-8 name parts straight into one joined full name, keeping
 * only each part's length, so the name accessors are views into FFullName and the last-name-first
 * text is built from them on request.
 */
#include "core/list/TMyRecord.h"

#include "core/text/ListText.h"

#include <QStringDecoder>

TMyRecord TMyRecord::FromUtf8(int no, QByteArrayView first, QByteArrayView middle, QByteArrayView last)
{
    TMyRecord row;
    row.FNo = no;
    if (first.isEmpty() && middle.isEmpty() && last.isEmpty())
        return row;
    const QByteArrayView parts[] = {first, middle, last};
    int *const lengths[] = {&row.FirstLength, &row.MiddleLength, &row.LastLength};
    // Stateless: a broken sequence at the end of one part must not swallow
    // the start of the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // requiredSpace bounds each part's decoded size from above; the two extra slots are for the
    // blanks, and the unused tail is truncated after the loop.
    qsizetype room = 2; // the blanks between the parts
    for (const QByteArrayView part : parts)
        room += decoder.requiredSpace(part.size());
    row.FFullName = QString(room, Qt::Uninitialized);
    QChar *const begin = row.FFullName.data();
    QChar *out = begin;
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty())
            continue;
        // A part that is not the first written leaves room for one blank, written only when it
        // decodes to at least one character: first "Jo", middle empty, last "Day" gives "Jo Day".
        QChar *const start = out == begin ? out : out + 1;
        QChar *const end = decoder.appendToBuffer(start, parts[i]);
        if (end == start)
            continue;
        if (start != out)
            *out = QLatin1Char(' ');
        *lengths[i] = int(end - start);
        out = end;
    }
    row.FFullName.truncate(out - begin);
    return row;
}

QStringView TMyRecord::FFirstName() const
{
    return QStringView(FFullName).first(FirstLength);
}

QStringView TMyRecord::FMiddleName() const
{
    if (MiddleLength == 0)
        return {};
    // After the first name and its blank, or at 0 when there is no first name.
    return QStringView(FFullName).sliced(FirstLength > 0 ? FirstLength + 1 : 0, MiddleLength);
}

QStringView TMyRecord::FLastName() const
{
    return QStringView(FFullName).last(LastLength);
}

QString TMyRecord::FFullName2() const
{
    return ListText::BuildFullName2(FFirstName(), FMiddleName(), FLastName());
}
