/*
 * Re-emits vCard property lines that were kept from reading. The constructor splits the stored
 * text into lines and keeps each line that SourceLine::FromStored accepts, as views into m_stored.
 * take pairs a field with an unused line, matching by fingerprint first and by field name last,
 * and parses that line's head only then. verbatim and rawValueFits then decide how much of the
 * line can be reused, and head rebuilds its parameters for the target version through HeadBuilder.
 * take must run before the other per-line calls, because they all read the head it fills in.
 */
#include "core/vcard/SourceLineWriter.h"

#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardValues.h"

using namespace VCardLine;

namespace {

// Maps the enum to the numbers kept per line and compared against them (21, 30, 40); None is
// treated as 4.0.
int versionNumber(VCardVersion version)
{
    switch (version) {
    case VCardVersion::V21:
        return 21;
    case VCardVersion::V30:
        return 30;
    case VCardVersion::None:
    case VCardVersion::V40:
        break;
    }
    return 40;
}

// The kind of a field: phones and e-mails may change slots.
QStringView kindOf(QStringView field)
{
    // Drops one trailing digit only, so a field "x2" has the kind "x" and "x12" has the kind "x1".
    if (!field.isEmpty() && field.back().isDigit())
        field.chop(1);
    return field;
}

bool isAscii(QStringView text)
{
    // Any code unit above 0x7E counts as non-ASCII; an empty text counts as ASCII.
    for (const QChar c : text) {
        if (c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Words that name an encoding or charset rather than a type (2.1 allows
// them bare); the writer puts its own.
bool isEncodingWord(QStringView word)
{
    for (QStringView known : {u"QUOTED-PRINTABLE", u"BASE64", u"B", u"8BIT", u"7BIT", u"UTF-8"}) {
        if (equalsUpper(word, known))
            return true;
    }
    return false;
}

// Parameters only 4.0 defines: older versions have no place for them.
bool isOnly40(QStringView name)
{
    for (QStringView known :
        {u"ALTID", u"PID", u"GEO", u"LABEL", u"TZ", u"SORT-AS", u"CALSCALE", u"MEDIATYPE", u"INDEX", u"LEVEL", u"CC"}) {
        if (equalsUpper(name, known))
            return true;
    }
    return false;
}

QStringView unquoted(QStringView value)
{
    // Strips one pair of surrounding double quotes; a lone '"' of size 1 is returned as it is.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.sliced(1, value.size() - 2);
    return value;
}

// The CHARSET parameter of a head, unquoted; empty when there is none.
QStringView charsetOf(QStringView params)
{
    QStringView charset;
    // When CHARSET appears more than once, the last one wins, since each match overwrites the
    // earlier one.
    forEachParam(params, [&charset](QStringView name, QStringView value) {
        if (equalsUpper(name, u"CHARSET"))
            charset = unquoted(value);
    });
    return charset;
}

bool declaresQuotedPrintable(QStringView params)
{
    // typeWords returns flags, and only the QuotedPrintable bit is tested here.
    return typeWords(params) & QuotedPrintable;
}

// Builds a head in one version's syntax: type words bare in 2.1, as TYPE
// values in 3.0 and 4.0.
class HeadBuilder {
public:
    // target is a number from versionNumber: 21, 30 or 40.
    explicit HeadBuilder(int target) : m_target(target) { }

    void typeWords(const QStringList &words)
    {
        if (words.isEmpty())
            return;
        // In 2.1 each word becomes a bare parameter of its own, e.g. {HOME, VOICE} gives
        // ";HOME;VOICE".
        if (m_target == 21) {
            for (const QString &word : words)
                m_params.append(word);
            return;
        }
        // Remembers the first TYPE parameter, so that a 3.0 preference can join it instead of
        // adding a second TYPE.
        if (m_firstType < 0)
            m_firstType = m_params.size();
        // In 3.0 and 4.0 the words are joined into one TYPE value: {HOME, VOICE} gives
        // "TYPE=HOME,VOICE".
        m_params.append(QStringLiteral("TYPE=") + words.join(u','));
    }
    void param(QStringView text) { m_params.append(text.toString()); }

    // A preference in the target's form: PREF=n, TYPE=pref or bare PREF.
    void preference(const QString &rank)
    {
        // In 4.0 an empty rank becomes PREF=1. In 3.0 "pref" joins the first TYPE written so far,
        // or else becomes a TYPE of its own. 2.1 gets a bare PREF. Because this reads m_firstType,
        // it must be called after the type words.
        if (m_target == 40)
            m_params.append(QStringLiteral("PREF=") + (rank.isEmpty() ? QStringLiteral("1") : rank));
        else if (m_target == 30 && m_firstType >= 0)
            m_params[m_firstType] += QStringLiteral(",pref");
        else
            typeWords({m_target == 21 ? QStringLiteral("PREF") : QStringLiteral("pref")});
    }

    QString head(QStringView groupAndName) const
    {
        // groupAndName is copied as given, then each parameter follows after a ';'; no colon is
        // added.
        QString out = groupAndName.toString();
        for (const QString &p : m_params)
            out += u';' + p;
        return out;
    }

private:
    int m_target;
    QStringList m_params;
    // Index in m_params of the first TYPE parameter; -1 while there is none.
    qsizetype m_firstType = -1;
};

} // namespace

SourceLineWriter::SourceLineWriter(VCardVersion target, const QString &stored) : m_target(target), m_stored(stored)
{
    const QStringView text(m_stored);
    qsizetype start = 0;
    while (start < text.size()) {
        // Lines are split on LF only, and the last line need not end with one.
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        SourceLine::View view;
        // Empty lines and lines that FromStored rejects are skipped, so m_lines can hold fewer
        // entries than the text has lines.
        if (end > start && SourceLine::FromStored(text.sliced(start, end - start), view))
            m_lines.push_back({view.field, view.version, view.fingerprint, view.line, {}});
        // After the last line, end + 1 reaches or passes the size, which ends the loop.
        start = end + 1;
    }
    // One flag per kept line: take marks a line as used, so no two fields get the same line.
    m_used.assign(m_lines.size(), false);
}

SourceLineWriter::Match SourceLineWriter::take(QStringView field, QStringView value)
{
    // With no stored lines, no fingerprint is ever computed.
    if (m_lines.empty())
        return {};
    // Each form is worked out once, and only if some line carries it.
    char16_t digits[16];
    bool hashed = false;
    QString legacy;
    const auto holdsValue = [&](const Line &l) {
        // A line holds either a legacy fingerprint or a 16-unit one; the value is fingerprinted in
        // whichever form the line uses.
        if (SourceLine::IsLegacyFingerprint(l.fingerprint)) {
            if (legacy.isNull())
                legacy = SourceLine::LegacyFingerprint(value);
            return l.fingerprint == legacy;
        }
        if (!hashed) {
            SourceLine::FingerprintDigits(value, digits);
            hashed = true;
        }
        return l.fingerprint == QStringView(digits, 16);
    };
    // Returns the first unused line that fits, or m_lines.size() when none does, so earlier lines
    // win ties.
    const auto find = [&](auto &&fits) -> size_t {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (!m_used[i] && fits(m_lines[i]))
                return i;
        }
        return m_lines.size();
    };
    // Three passes in order: the same field holding the same value, then the same kind holding the
    // same value, then the same field holding any value. Only a match from the first two passes
    // counts as unchanged.
    size_t at = find([&](const Line &l) { return l.field == field && holdsValue(l); });
    if (at == m_lines.size())
        at = find([&](const Line &l) { return kindOf(l.field) == kindOf(field) && holdsValue(l); });
    bool unchanged = at < m_lines.size();
    if (!unchanged)
        at = find([&](const Line &l) { return l.field == field; });
    if (at == m_lines.size())
        return {};
    // The head is parsed only for the line that is taken. The returned pointer stays valid because
    // m_lines is not resized after construction.
    m_used[at] = true;
    m_lines[at].head = headOf(m_lines[at].text);
    return {&m_lines[at], unchanged};
}

bool SourceLineWriter::verbatim(const Match &match) const
{
    // Requires a match, an unchanged value and a stored version equal to the target; a line stored
    // with version 0 therefore never qualifies.
    if (!match.line || !match.unchanged || match.line->version != versionNumber(m_target))
        return false;
    // Pure ASCII is kept without looking at CHARSET.
    if (isAscii(match.line->text))
        return true;
    // The file is written in UTF-8: 8-bit text must say so in 2.1 and
    // must not claim another charset anywhere.
    const QStringView charset = charsetOf(match.line->head.params);
    // Non-ASCII text without a CHARSET is kept only in 3.0 and 4.0; with a CHARSET, it is kept
    // only when that names UTF-8.
    if (charset.isEmpty())
        return m_target != VCardVersion::V21;
    return equalsUpper(charset, u"UTF-8");
}

bool SourceLineWriter::rawValueFits(const Line &line) const
{
    const int target = versionNumber(m_target);
    // Raw values are reused only between 3.0 and 4.0; a 2.1 source or target, or a stored version
    // of 0, is excluded.
    if (line.version < 30 || target < 30)
        return false;
    const Head &head = line.head;
    // Quoted-printable text has to be decoded first, so it is never reused raw.
    if (declaresQuotedPrintable(head.params))
        return false;
    if (line.version == target)
        return true;
    // Across 3.0 and 4.0 the raw value is reused, except for TEL and BDAY.
    return !equalsUpper(head.name, u"TEL") && !equalsUpper(head.name, u"BDAY");
}

QString SourceLineWriter::head(const Line &line, bool withoutValue) const
{
    const Head &h = line.head;
    const int target = versionNumber(m_target);
    // A stored version of 0 is read as 2.1.
    const int source = line.version == 0 ? 21 : line.version;
    // When the source and target versions match, parameters are copied as written, apart from the
    // ones dropped below.
    const bool same = source == target;
    HeadBuilder out(target);
    bool pref = false;
    QString rank;
    forEachParam(h.params, [&](QStringView name, QStringView value) {
        // An empty name marks a bare word. Encoding words are dropped, PREF becomes a preference
        // when the versions differ, and any other word becomes a type word.
        if (name.isEmpty()) { // a 2.1 bare word
            if (isEncodingWord(value))
                return;
            if (!same && equalsUpper(value, u"PREF")) {
                pref = true;
                return;
            }
            out.typeWords({value.toString()});
            return;
        }
        // ENCODING and CHARSET are always left out; VALUE is left out only when withoutValue is
        // set.
        if (equalsUpper(name, u"ENCODING") || equalsUpper(name, u"CHARSET")
            || (withoutValue && equalsUpper(name, u"VALUE")))
            return;
        // The whole "NAME=VALUE" text, from the start of the name to the end of the value, as one
        // view into the line.
        const QStringView param(name.data(), value.data() - name.data() + value.size());
        // Encoding words inside TYPE are always dropped, and PREF only across versions. The
        // parameter is copied unchanged only when the versions match and nothing was dropped. For
        // example, 3.0 "TYPE=HOME,pref" written as 4.0 gives "TYPE=HOME" and later "PREF=1"; a
        // TYPE whose words are all dropped disappears.
        if (equalsUpper(name, u"TYPE")) {
            QStringList words;
            bool dropped = false;
            forEachTypeWord(param, [&](QStringView word) {
                if (isEncodingWord(word) || (!same && equalsUpper(word, u"PREF"))) {
                    pref = pref || equalsUpper(word, u"PREF");
                    dropped = true;
                    return;
                }
                words.append(word.toString());
            });
            if (same && !dropped)
                out.param(param);
            else
                out.typeWords(words);
            return;
        }
        if (same) {
            out.param(param);
            return;
        }
        // The rank of PREF=n is carried over, but only a 4.0 target writes it; 3.0 and 2.1 keep
        // just the fact of a preference.
        if (equalsUpper(name, u"PREF")) {
            pref = true;
            rank = unquoted(value).toString();
            return;
        }
        // VALUE goes to 4.0 as it is, to 3.0 unless it is URI or URL, and to 2.1 only when it is
        // URL.
        if (equalsUpper(name, u"VALUE")) {
            const bool uri = equalsUpper(unquoted(value), u"URI") || equalsUpper(unquoted(value), u"URL");
            if (target == 40 || (target == 30 && !uri) || (target == 21 && equalsUpper(unquoted(value), u"URL")))
                out.param(param);
            return;
        }
        // Parameters that only 4.0 defines are dropped for older targets; every other parameter is
        // copied.
        if (target != 40 && isOnly40(name))
            return;
        out.param(param);
    });
    // The preference is added last and once, however many PREF forms the line had.
    if (pref)
        out.preference(rank);
    const QStringView text = line.text;
    // The group and name: the line text up to the end of the parsed name.
    return out.head(text.first(h.name.data() - text.data() + h.name.size()));
}

bool SourceLineWriter::isUriValue(const Line &line)
{
    bool uri = false;
    forEachParam(line.head.params, [&uri](QStringView name, QStringView value) {
        // Only VALUE=URI counts here, not URL.
        if (equalsUpper(name, u"VALUE") && equalsUpper(unquoted(value), u"URI"))
            uri = true;
    });
    return uri;
}

bool SourceLineWriter::isQuotedPrintable(const Line &line)
{
    return declaresQuotedPrintable(line.head.params);
}

QStringView SourceLineWriter::rawValue(const Line &line)
{
    // A colon position below zero gives an empty view.
    return line.head.colon < 0 ? QStringView() : line.text.sliced(line.head.colon + 1);
}

QList<QStringView> SourceLineWriter::rawComponents(QStringView value)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // The loop runs one step past the end so that the last component is always appended. An empty
    // value gives one empty part, and "a;b;" gives "a", "b" and "".
    for (qsizetype i = 0; i <= value.size(); ++i) {
        // A backslash skips the character after it; a backslash in the last position is kept as
        // plain text.
        if (i + 1 < value.size() && value[i] == u'\\') {
            ++i; // an escaped character never separates
            continue;
        }
        if (i < value.size() && value[i] != u';')
            continue;
        parts.append(value.mid(start, i - start));
        start = i + 1;
    }
    return parts;
}

QStringList SourceLineWriter::partsWithLineBreaks(const Line &line, bool address)
{
    const QStringView raw = rawValue(line);
    const QStringView charset = charsetOf(line.head.params);
    QString value;
    // Quoted-printable text is decoded with the line's charset, ASCII is taken as it is, and other
    // text is read in the declared charset.
    if (isQuotedPrintable(line))
        value = DecodeQuotedPrintableNote(raw, charset);
    else if (isAscii(raw))
        value = raw.toString();
    else
        value = DecodeInDeclaredCharset(raw.toString(), charset);
    // UnescapeText's third argument depends on whether the stored version is 3.0 or later.
    const bool colons = line.version >= 30;
    QStringList parts;
    for (const QStringView part : rawComponents(value)) {
        QString text = UnescapeText(part.toString(), u"\n", colons);
        // In an address, a ';' left by unescaping "\;" becomes ',' to match the stored parts.
        if (address)
            text.replace(u';', u',');
        // CR LF is replaced before lone CR, so a CR LF pair gives one "\n" rather than two.
        parts.append(text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'));
    }
    return parts;
}
