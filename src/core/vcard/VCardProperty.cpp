/*
 * Turns one content line into its group, name, parameters and value, and writes it back with
 * ToLine. Parameter names are upper-cased when read, so the lookups can compare names exactly with
 * an upper-case name. KeptLines handles the stored LF-joined list of such lines.
 */
#include "core/vcard/VCardProperty.h"

#include "core/vcard/VCardLine.h"

#include <QStringList>

#include <algorithm>

using namespace VCardLine;

namespace {

// Passes each character through asciiUpper, so the result has the same length as the input.
QString upper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(asciiUpper(text[i].unicode()));
    return out;
}

// Strips one pair of quotes only when both ends carry one: "\"a;b\"" gives a;b, but a lone "\"" is
// kept, since the size must be at least 2.
QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

VCardProperty VCardProperty::FromLine(QStringView line)
{
    const Head head = headOf(line);
    VCardProperty p;
    p.group = head.group.toString();
    p.name = head.name.toString();
    forEachParam(head.params, [&p](QStringView name, QStringView value) {
        // A parameter with no name, such as a bare 2.1 word, is stored as TYPE. Named ones are
        // upper-cased, so param("CHARSET") also finds a "charset=" that was written in lower case.
        if (name.isEmpty())
            p.params.push_back({QStringLiteral("TYPE"), value.toString()});
        else
            p.params.push_back({upper(name), value.toString()});
    });
    // Without a colon the value stays empty.
    if (head.colon >= 0)
        p.value = line.sliced(head.colon + 1).toString();
    return p;
}

QString VCardProperty::ToLine() const
{
    QString line;
    line.reserve(name.size() + value.size() + 16);
    if (!group.isEmpty())
        line += group + u'.';
    line += name;
    // Each parameter is written as NAME=VALUE, so a bare word read as TYPE comes back as
    // TYPE=WORD. The value is appended as held, with no escaping here.
    for (const Param &param : params)
        line += u';' + param.name + u'=' + param.value;
    line += u':';
    line += value;
    return line;
}

QString VCardProperty::param(QStringView wanted) const
{
    // Only the first parameter with that exact name counts; later ones are ignored.
    for (const Param &p : params) {
        if (p.name == wanted)
            return unquoted(p.value).toString();
    }
    return QString();
}

bool VCardProperty::hasParam(QStringView wanted) const
{
    return std::any_of(params.begin(), params.end(), [wanted](const Param &p) { return p.name == wanted; });
}

void VCardProperty::removeParams(QStringView wanted)
{
    // Erase-remove drops every parameter with that name and keeps the order of the rest.
    params.erase(std::remove_if(params.begin(), params.end(), [wanted](const Param &p) { return p.name == wanted; }),
        params.end());
}

bool VCardProperty::hasType(QStringView word) const
{
    bool found = false;
    for (const Param &p : params) {
        if (p.name != u"TYPE")
            continue;
        // The value is handed to forEachTypeWord as a "TYPE=" parameter text. The loop goes
        // through every TYPE parameter, even after a match.
        forEachTypeWord(QString(QStringLiteral("TYPE=") + p.value), [&found, word](QStringView w) {
            if (equalsUpper(w, word))
                found = true;
        });
    }
    return found;
}

QString VCardProperty::types() const
{
    QStringList words;
    for (const Param &p : params) {
        if (p.name == u"TYPE")
            forEachTypeWord(
                QString(QStringLiteral("TYPE=") + p.value), [&words](QStringView w) { words.append(upper(w)); });
    }
    return words.join(u',');
}

// For parameters TYPE=HOME and CHARSET=UTF-8 the result is "CHARSET=UTF-8".
QString VCardProperty::otherParams() const
{
    QStringList out;
    for (const Param &p : params) {
        if (p.name != u"TYPE")
            out.append(p.name + u'=' + p.value);
    }
    return out.join(u';');
}

bool VCardProperty::is(QStringView upperName) const
{
    return equalsUpper(name, upperName);
}

bool VCardProperty::isBase64() const
{
    // Accepts "b" or "BASE64" in any case; param() has already removed the quotes.
    const QString encoding = param(u"ENCODING");
    return encoding.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0
        || encoding.compare(QLatin1String("BASE64"), Qt::CaseInsensitive) == 0;
}

namespace KeptLines {

// Empty stored text gives an empty list. A trailing CR is chopped so that CR LF text splits the
// same as LF text. Blank lines are removed, so Join(Split(x)) loses them.
QStringList Split(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    QStringList lines = stored.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    lines.removeAll(QString());
    return lines;
}

QString Join(const QStringList &lines)
{
    return lines.join(u'\n');
}

} // namespace KeptLines
