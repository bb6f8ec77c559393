#pragma once

#include <QString>
#include <QStringView>

// Builds one contact's search text value by value: each value folded on a
// line of its own, the digits of its phone numbers after them.
class ContactSearchText {
public:
    // `type` is the value's information type ("Phone1", "OtherProperties",
    // ...); Photo and SourceLines hold nothing to search.
    void Add(QStringView type, QStringView value);
    // The text, appended to `out`; the builder is empty again afterwards.
    void TakeInto(QString &out);

private:
    void addText(QStringView text);
    void addPhone(QStringView text);
    void addKeptLines(QStringView lines);

    QString m_text;
    QString m_digits;
};
