/*
 * Writes contacts as CSV rows in one of the export layouts. The constructor keeps the columns of
 * CsvExportColumns::kColumns that have a caption in the chosen layout, in that order, each with
 * its contact type or a negative marker. HeaderLine joins their captions, and AppendContact writes
 * one field per column in the same order through appendField. appendField quotes the field and
 * replaces characters in a single pass. Row is AppendContact without the closing CR LF.
 */
#include "core/csv/CsvWriter.h"

#include "core/csv/CsvExportColumns.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/CategoryLines.h"

namespace {

// These are negative so they never equal a stored type's position, which AppendContact uses to
// index the values.
constexpr int kFullName = -1;
constexpr int kGroups = -2;

int typeIndex(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

using ColumnSpec = CsvExportColumns::Spec;
constexpr auto &kColumns = CsvExportColumns::kColumns;

// An address without the blanks, controls and ";" (empty parts) at either
// end: the parts' separators are written as spaces.
QStringView trimmedAddress(QStringView text)
{
    // Example: ";;Main St;Town;;;" becomes "Main St;Town", and appendField later turns the inner
    // ";" into a space.
    const auto blank = [](QChar c) { return c.unicode() <= 32 || c == u';'; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

int columnType(const char *type)
{
    // A spec without a type is the full name column.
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
    // A spec with no caption for this layout is left out, so each layout writes only its own
    // columns.
    for (const ColumnSpec &spec : kColumns) {
        if (spec.captions[which])
            m_columns.push_back({QString::fromLatin1(spec.captions[which]), columnType(spec.type)});
    }
}

CsvWriter CsvWriter::ForFormat(CsvFormat format, QChar separator)
{
    switch (format) {
    case CsvFormat::Default:
        // Default leaves the switch for the return below: Default layout, UTF-8 with its mark.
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
    // Names are compared with case, so "Google" gives the Default layout.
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
    // Captions are written as they stand and are never quoted.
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

void CsvWriter::appendField(QString &out, QStringView value, Spaces spaces) const
{
    // Every line break, a lone CR or LF too, becomes a space: a break
    // inside a field would split the row. The field is written in one pass
    // straight into the output: a huge note is never copied on the way.
    const bool separatorSpaced = spaces != Spaces::LineBreaks && (m_separator == u';' || spaces == Spaces::Note);
    const auto spaced = [&](QChar c) {
        if (spaces == Spaces::LineBreaks)
            return false;
        return c == u';' || (spaces == Spaces::Note && c == m_separator);
    };
    // The quoting is decided by a scan before anything is written, because the opening quote must
    // come first.
    bool quoted = false;
    for (const QChar c : value) {
        if (c == u'"' || (c == m_separator && !separatorSpaced)) {
            quoted = true;
            break;
        }
    }
    if (quoted)
        out += u'"';
    // run marks where the text not yet written begins. Plain characters stay in it and go out as
    // one slice when a replaced character or the end is reached. Example: the note Call 5pm,
    // "urgent"\nthanks with separator "," is written as "Call 5pm  ""urgent"" thanks".
    qsizetype run = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        QStringView replacement = u" ";
        qsizetype skip = 0;
        // CR LF counts as one break and gives one space; skip steps over its LF.
        if (c == u'\r' && next == u'\n')
            skip = 1;
        else if (spaces == Spaces::Note && c == u'\\' && (next == u'n' || next == u'N'))
            skip = 1; // a note's escaped line break
        else if (c == u'"')
            replacement = u"\"\"";
        else if (c != u'\r' && c != u'\n' && !spaced(c))
            continue;
        out += value.sliced(run, i - run);
        out += replacement;
        i += skip;
        run = i + 1;
    }
    out += value.sliced(run);
    if (quoted)
        out += u'"';
}

void CsvWriter::AppendContact(QString &out, const QString &fullName, const ContactValues &values) const
{
    // The type positions are looked up once, on the first call.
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
            appendField(out, values[type], Spaces::Note);
        } else if (type == addressType || type == addressWorkType) {
            appendField(out, trimmedAddress(values[type]), Spaces::Address);
        } else {
            appendField(out, values[type]);
        }
        // There is no separator after the last field, and every row ends with CR LF.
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
    // AppendContact always ends with CR LF, so chopping two characters leaves only the fields.
    out.chop(2);
    return out;
}
