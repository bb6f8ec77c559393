// The whole road of a vCard file: bytes, encoding detection and decoding,
// lines, parser, mapping to stored values; then each contact written in
// every version and read again must come back as one contact, with
// - no value lost: every field the same (the writer's known losses aside,
//   see writerKeepsAll), and every kept line's value among the kept lines
//   read back. The writer may change a kept line's form by design (its
//   order, parameters such as the own-name mark or TYPE lists, a data URI
//   or base64 parameter, escapes), so kept lines are compared by name and
//   bare value only (see bareKept), and FN lines and lines without a
//   property name are not required;
// - stability: a second writing of what was read back reads back the same:
//   every field exactly, the kept lines by name and bare value.
// 3.0 and 4.0 text is folded as the export folds it before it is read.
#include "VCardBytes.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/LineFolder.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardQueue.h"
#include "core/vcard/VCardWriter.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

ContactValues storedValues(const ParsedContact &contact)
{
    ContactValues values;
    for (const InfoValue &value : MapParsedContact(contact))
        values.set(value.first, value.second);
    return values;
}

LineList linesOf(const QString &text)
{
    LineList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            lines.append(QStringView(text).mid(start, i - start));
            start = ++i + 1;
        }
    }
    return lines;
}

// Values the writer cannot give back as they are: an empty e-mail slot
// before a filled one, NUL characters under quoted-printable ("=00" is
// deleted on reading), a photo with an empty line (it ends the folding) or
// a lone CR or LF (written as a line break of its own), a name part that
// begins with a double quote (read back as a quoted part), a phone that
// still begins with "tel:", an empty e-mail or phone slot beside a kept
// EMAIL or TEL line (a blank value took the slot on reading; written, the
// blank is gone and the kept value takes the slot). Those contacts are
// only counted.
bool writerKeepsAll(const ContactValues &v)
{
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (v[i].contains(QChar(0)))
            return false;
    }
    const auto at = [&v](const char *type) -> const QString & { return v[InfoTypes::indexOf(QLatin1String(type))]; };
    if ((at("Email1").isEmpty() && !(at("Email2").isEmpty() && at("Email3").isEmpty()))
        || (at("Email2").isEmpty() && !at("Email3").isEmpty()))
        return false;
    const QString &photo = at("Photo");
    if (photo.contains(QLatin1String("\r\n\r\n")) || photo.count(u'\r') != photo.count(QLatin1String("\r\n"))
        || photo.count(u'\n') != photo.count(QLatin1String("\r\n")))
        return false;
    for (const char *part : {"LastName", "FirstName", "MiddleName", "Prefix", "Suffix"}) {
        if (at(part).startsWith(u'"'))
            return false;
    }
    for (const char *phone : {"Phone1", "Phone2", "Phone3"}) {
        if (at(phone).startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            return false;
    }
    const bool emailFree = at("Email1").isEmpty() || at("Email2").isEmpty() || at("Email3").isEmpty();
    const bool phoneFree = at("Phone1").isEmpty() || at("Phone2").isEmpty() || at("Phone3").isEmpty();
    for (const QString &line : KeptLines::Split(v[InfoTypes::kOtherProperties])) {
        const VCardProperty kept = VCardProperty::FromLine(line);
        if ((emailFree && kept.is(u"EMAIL")) || (phoneFree && kept.is(u"TEL")))
            return false;
    }
    return true;
}

int keptIndex()
{
    static const int index = InfoTypes::kOtherProperties;
    return index;
}

// A kept line reduced to what must survive any writing: the name in
// capitals and the value without a data URI's head, escapes and blanks
// around it. Group and parameters are left out.
QString bareKept(const QString &line)
{
    static const QRegularExpression dataHead(QStringLiteral("^data:[^,]*,"), QRegularExpression::CaseInsensitiveOption);
    const VCardProperty p = VCardProperty::FromLine(line);
    QString value = p.value;
    // A data URI's content is Base64 that a writing may decode and encode
    // again: content that is no Base64 is not required to come back.
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=\\s]*$"));
    if (value.contains(dataHead) && !base64.match(value.sliced(value.indexOf(u',') + 1)).hasMatch())
        value.clear();
    // The same for a value marked base64 by its parameters: a writing in
    // 4.0 makes it a data URI.
    if (p.isBase64() && !base64.match(value).hasMatch())
        value.clear();
    value.remove(dataHead);
    value.remove(u'\\');
    return p.name.toUpper() + QLatin1Char(':') + value.trimmed();
}

QStringList bareKeptLines(const ContactValues &values)
{
    QStringList bare;
    for (const QString &line : KeptLines::Split(values[keptIndex()]))
        bare.append(bareKept(line));
    return bare;
}

// Whether a bare kept line must come back. Not an empty value (nothing to
// lose), nor a line whose name is no property name (it cannot be written
// as a property line), nor FN: the card's formatted name is written from
// the name fields or the marked kept line, and an FN equal to it is not
// kept again.
bool mustSurvive(const QString &bare)
{
    static const QRegularExpression propertyName(QStringLiteral("^[A-Za-z0-9-]+:."));
    return propertyName.match(bare).hasMatch() && !bare.startsWith(QLatin1String("FN:"));
}

QStringList requiredKept(const ContactValues &values)
{
    QStringList lines = bareKeptLines(values);
    lines.removeIf([](const QString &line) { return !mustSurvive(line); });
    lines.sort();
    return lines;
}

// Every kept line with a value has a match of its own among `after`.
bool keptValuesSurvive(const ContactValues &before, const ContactValues &after)
{
    QStringList left = bareKeptLines(after);
    for (const QString &line : bareKeptLines(before)) {
        if (!mustSurvive(line))
            continue;
        const qsizetype at = left.indexOf(line);
        if (at < 0)
            return false;
        left.removeAt(at);
    }
    return true;
}

ContactValues writtenAndRead(const ContactValues &values, VCardVersion version, bool qp, QString &text)
{
    text.clear();
    VCardWriter(version, qp).AppendContact(text, QString(), values);
    // As a file export writes it: 3.0 and 4.0 folded.
    if (version != VCardVersion::V21)
        text = LineFolder::Folded(text);
    const std::vector<ParsedContact> back = ParseVCardLines(linesOf(text), u',');
    if (back.size() != 1) {
        std::fprintf(stderr, "%zu contacts read back from:\n%s\n", back.size(), qPrintable(text));
        __builtin_trap();
    }
    return storedValues(back.front());
}

// Stops the run with what differed, so a failing input explains itself.
[[noreturn]] void fail(const char *what, const QString &text, const QString &expected, const QString &got)
{
    std::fprintf(stderr, "%s\n--- written:\n%s\n--- expected:\n%s\n--- read back:\n%s\n", what, qPrintable(text),
        qPrintable(expected), qPrintable(got));
    __builtin_trap();
}

void checkFields(const char *what, const QString &text, const ContactValues &expected, const ContactValues &got)
{
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (i != keptIndex() && got[i] != expected[i])
            fail(what, text, InfoTypes::all()[size_t(i)] + QLatin1Char('=') + expected[i], got[i]);
    }
}

void checkWriting(const ContactValues &values)
{
    const bool exact = writerKeepsAll(values);
    const struct {
        VCardVersion version;
        bool qp;
    } versions[] = {{VCardVersion::V21, false}, {VCardVersion::V21, true}, {VCardVersion::V30, false},
        {VCardVersion::V30, true}, {VCardVersion::V40, false}};
    QString text;
    for (const auto &v : versions) {
        const ContactValues once = writtenAndRead(values, v.version, v.qp, text);
        if (!exact)
            continue;
        checkFields("a field changed", text, values, once);
        if (!keptValuesSurvive(values, once))
            fail("a kept line was lost", text, bareKeptLines(values).join(u'\n'), bareKeptLines(once).join(u'\n'));
        const ContactValues twice = writtenAndRead(once, v.version, v.qp, text);
        checkFields("a field changed on the second writing", text, once, twice);
        if (requiredKept(once) != requiredKept(twice))
            fail("kept lines changed on the second writing", text, requiredKept(once).join(u'\n'),
                requiredKept(twice).join(u'\n'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LineList lines;
    if (!fuzzsupport::readVCardBytes(data, size, lines))
        return 0;
    lines.append(QStringView());
    fuzzsupport::parseEachContact(lines, [](const ParsedContact &contact) { checkWriting(storedValues(contact)); });
    return 0;
}
