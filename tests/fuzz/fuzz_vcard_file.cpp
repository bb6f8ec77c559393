// The whole road of a vCard file: bytes, encoding detection and decoding,
// lines, parser, mapping to stored values; then each contact written in
// every version and read again must come back as one contact whose values
// are the same (the writer's known losses aside, see sameAfterWriting).
#include "VCardBytes.h"
#include "core/store/InfoTypes.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardQueue.h"
#include "core/vcard/VCardWriter.h"

#include <cstddef>
#include <cstdint>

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
// still begins with "tel:". Those contacts are only counted.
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
    return true;
}

void checkWriting(const ContactValues &values)
{
    const bool exact = writerKeepsAll(values);
    const struct {
        VCardVersion version;
        bool qp;
    } versions[] = {{VCardVersion::V21, false}, {VCardVersion::V21, true}, {VCardVersion::V30, false},
        {VCardVersion::V30, true}, {VCardVersion::V40, false}};
    for (const auto &v : versions) {
        QString text;
        VCardWriter(v.version, v.qp).AppendContact(text, QString(), values);
        const std::vector<ParsedContact> back = ParseVCardLines(linesOf(text), u',');
        if (back.size() != 1)
            __builtin_trap();
        if (!exact)
            continue;
        const ContactValues again = storedValues(back.front());
        for (int i = 0; i < InfoTypes::kCount; ++i) {
            if (again[i] != values[i])
                __builtin_trap();
        }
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
