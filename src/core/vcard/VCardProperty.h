#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// One vCard property: group, name, parameters and value. The form kept in
// the store for property lines that no field takes is one content line in
// vCard 3.0 syntax, unfolded, with the value escaped as 3.0 writes it (so
// it never holds a line break), quoted-printable and CHARSET decoded,
// base64 marked "ENCODING=b" and 2.1 bare type words as TYPE parameters:
//     item1.TEL;TYPE=FAX;TYPE=HOME:+1 555 0100
//     NOTE:first line\nsecond line
// A contact's kept lines are joined by LF in file order.
class VCardProperty {
public:
    struct Param {
        QString name; // as written; compare with is()
        QString value; // as written, quotes included
    };

    QString group;
    QString name; // as written; compare with is()
    std::vector<Param> params;
    QString value;

    // Reads a content line: "group.NAME;PARAM=VALUE;WORD:value". A bare
    // word becomes TYPE=WORD. Without a colon the whole line is the name.
    static VCardProperty FromLine(QStringView line);
    // The content line, parameters in their order.
    QString ToLine() const;

    // The first value of parameter `name` (upper-case), without quotes;
    // empty when there is none.
    QString param(QStringView name) const;
    bool hasParam(QStringView name) const;
    void removeParams(QStringView name);
    // Whether a TYPE parameter lists `word` (upper-case), in any case.
    bool hasType(QStringView word) const;
    // The type words of the TYPE parameters, upper-case, comma-joined.
    QString types() const;
    // The parameters as written, without the TYPE ones, ";"-joined.
    QString otherParams() const;

    bool isBase64() const;
    // Whether the name is `upperName`, in any ASCII letter case.
    bool is(QStringView upperName) const;
};

// A contact's kept lines in their stored form.
namespace KeptLines {

QStringList Split(const QString &stored);
QString Join(const QStringList &lines);

} // namespace KeptLines
