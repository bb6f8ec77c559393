#include "core/csv/CsvWriter.h"

#include "core/csv/CsvExportColumns.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/CategoryLines.h"

namespace {

constexpr int kFullName = -1;
constexpr int kGroups = -2;

int typeIndex(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

using ColumnSpec = CsvExportColumns::Spec;
constexpr auto &kColumns = CsvExportColumns::kColumns;

void semicolonsToSpaces(QString &text)
{
    text.replace(QLatin1Char(';'), QLatin1Char(' '));
}

QString trimmedOfControls(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 32)
        ++from;
    while (to > from && text[to - 1].unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

int columnType(const char *type)
{
    if (!type)
        return kFullName;
    if (QLatin1String(type) == QLatin1String(CsvExportColumns::kGroups))
        return kGroups;
    return typeIndex(type);
}

} // namespace

CsvWriter::CsvWriter(CsvLayout layout, QChar separator, Encoding encoding)
    : m_layout(layout), m_separator(separator), m_encoding(encoding)
{
    const auto which = size_t(layout);
    for (const ColumnSpec &spec : kColumns) {
        if (spec.captions[which])
            m_columns.push_back({QString::fromLatin1(spec.captions[which]), columnType(spec.type)});
    }
}

CsvWriter CsvWriter::ForFormat(CsvFormat format, QChar separator)
{
    switch (format) {
    case CsvFormat::Default:
        break;
    case CsvFormat::Excel:
        return CsvWriter(CsvLayout::Default, separator, Encoding::Utf16LeBom);
    case CsvFormat::Google:
        return CsvWriter(CsvLayout::Google, separator, Encoding::Utf8Bom);
    case CsvFormat::Outlook:
        return CsvWriter(CsvLayout::Outlook, separator, Encoding::Ansi);
    case CsvFormat::Yahoo:
        return CsvWriter(CsvLayout::Yahoo, separator, Encoding::Utf8Bom);
    }
    return CsvWriter(CsvLayout::Default, separator, Encoding::Utf8Bom);
}

CsvLayout CsvWriter::LayoutForName(const QString &name)
{
    if (name == QLatin1String("google"))
        return CsvLayout::Google;
    if (name == QLatin1String("outlook"))
        return CsvLayout::Outlook;
    if (name == QLatin1String("yahoo"))
        return CsvLayout::Yahoo;
    return CsvLayout::Default;
}

QString CsvWriter::HeaderLine() const
{
    QString line;
    for (const Column &c : m_columns) {
        if (!line.isEmpty())
            line += m_separator;
        line += c.caption;
    }
    return line;
}

void CsvWriter::AppendHeader(QString &out) const
{
    out += HeaderLine();
    out += QLatin1String("\r\n");
}

void CsvWriter::appendField(QString &out, const QString &value) const
{
    // Every line break, a lone CR or LF too, becomes a space: a break
    // inside a field would split the row.
    QString field = value;
    field.replace(QLatin1String("\r\n"), QLatin1String(" "));
    field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (field.contains(m_separator) || field.contains(QLatin1Char('"'))) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        out += QLatin1Char('"');
        out += field;
        out += QLatin1Char('"');
    } else {
        out += field;
    }
}

void CsvWriter::AppendContact(QString &out, const QString &fullName, const ContactValues &values) const
{
    static const int notesType = typeIndex("Notes");
    static const int addressType = typeIndex("Address");
    static const int addressWorkType = typeIndex("AddressWork");

    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int type = m_columns[i].type;
        if (type == kFullName) {
            appendField(out, fullName);
        } else if (type == kGroups) {
            appendField(out, groupsField(values));
        } else if (type == notesType) {
            QString notes = values[type];
            notes.replace(m_separator, QLatin1Char(' '));
            notes.replace(QLatin1String("\\n"), QLatin1String(" "), Qt::CaseInsensitive);
            semicolonsToSpaces(notes);
            appendField(out, notes);
        } else if (type == addressType || type == addressWorkType) {
            QString address = values[type];
            semicolonsToSpaces(address);
            appendField(out, trimmedOfControls(address));
        } else {
            appendField(out, values[type]);
        }
        if (i + 1 < m_columns.size())
            out += m_separator;
    }
    out += QLatin1String("\r\n");
}

QString CsvWriter::groupsField(const ContactValues &values) const
{
    static const int keptType = typeIndex("OtherProperties");
    const QStringList names = CategoryLines::Names(values[keptType]);
    // Google lists every contact in its own "* myContacts" group too.
    if (m_layout == CsvLayout::Google)
        return (QStringList(QStringLiteral("* myContacts")) + names).join(QLatin1String(" ::: "));
    return names.join(QLatin1Char(';'));
}

QString CsvWriter::Row(const QString &fullName, const ContactValues &values) const
{
    QString out;
    AppendContact(out, fullName, values);
    out.chop(2);
    return out;
}
