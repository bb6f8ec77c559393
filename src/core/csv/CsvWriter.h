#pragma once

#include "core/vcard/ExportFormat.h"

#include <QChar>
#include <QString>

#include <vector>

// The column layouts of the CSV export. Default and Excel share the columns
// and differ only in encoding.
enum class CsvLayout { Default, Google, Outlook, Yahoo };

// The five CSV export formats of the menu.
enum class CsvFormat { Default, Excel, Google, Outlook, Yahoo };

// One CSV row per contact under a header of column captions, fields joined
// by the separator. A field holding the separator or a double quote is
// quoted with inner quotes doubled; CR LF, CR or LF inside a value becomes a
// space;
// the notes lose separators, "\n" pairs and semicolons, the addresses their
// semicolons.
class CsvWriter : public ExportFormat {
public:
    CsvWriter(CsvLayout layout, QChar separator, Encoding encoding);

    // The layout and encoding of a menu format. The spreadsheet version
    // probe has nothing to ask on this platform and reports 0, so Excel
    // means UTF-16 little-endian with its mark.
    static CsvWriter ForFormat(CsvFormat format, QChar separator);
    // "google", "outlook", "yahoo"; any other name is the Default layout.
    static CsvLayout LayoutForName(const QString &name);

    Encoding encoding() const override { return m_encoding; }
    void AppendHeader(QString &out) const override;
    void AppendContact(QString &out, const QString &fullName, const ContactValues &values) const override;

    QString HeaderLine() const;
    QString Row(const QString &fullName, const ContactValues &values) const;

private:
    struct Column {
        QString caption;
        int type; // position in InfoTypes::all(), -1 for the full name, -2 for the groups
    };

    // What a field turns into spaces besides line breaks: an address its
    // ";" (empty parts), a note also the separator and "\n" escapes.
    enum class Spaces { LineBreaks, Address, Note };
    void appendField(QString &out, QStringView value, Spaces spaces = Spaces::LineBreaks) const;

    // The groups column's text: Google's " ::: " list, else ";"-joined.
    QString groupsField(const ContactValues &values) const;

    CsvLayout m_layout;
    std::vector<Column> m_columns;
    QChar m_separator;
    Encoding m_encoding;
};
