#include "core/search/ContactSearchText.h"

#include "core/search/SearchFold.h"
#include "core/vcard/VCardProperty.h"

namespace {

// A kept line's value as it reads: 3.0 escapes undone, a line break a
// blank, and the unescaped ";" between the parts of a structured value
// (ADR, N, ORG) a blank too.
QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == u'n' || next == u'N') ? QChar(u' ') : next;
        } else {
            out += c == u';' ? QChar(u' ') : c;
        }
    }
    return out;
}

// Kept lines whose values are pictures, sounds or keys: nothing a person
// would type.
bool holdsData(const VCardProperty &property)
{
    return property.isBase64() || property.is(u"PHOTO") || property.is(u"LOGO") || property.is(u"SOUND")
        || property.is(u"KEY");
}

} // namespace

void ContactSearchText::Add(QStringView type, QStringView value)
{
    if (value.isEmpty() || type == u"Photo" || type == u"SourceLines")
        return;
    if (type == u"OtherProperties") {
        addKeptLines(value);
        return;
    }
    if (type == u"Address" || type == u"AddressWork" || type == u"Organization") {
        // ";"-joined parts: empty ones must not leave a double blank that a
        // typed "Paris 75002" would miss (Fold collapses the blanks).
        addText(value.toString().replace(u';', u' '));
        return;
    }
    addText(value);
    if (type.startsWith(u"Phone"))
        addPhone(value);
}

void ContactSearchText::TakeInto(QString &out)
{
    out += m_text;
    out += m_digits;
    m_text.clear();
    m_digits.clear();
}

void ContactSearchText::addText(QStringView text)
{
    m_text += SearchFold::Fold(text);
    m_text += u'\n';
}

void ContactSearchText::addPhone(QStringView text)
{
    m_digits += SearchFold::Digits(text);
    m_digits += u'\n';
}

void ContactSearchText::addKeptLines(QStringView lines)
{
    for (const QStringView line : lines.tokenize(u'\n')) {
        const VCardProperty property = VCardProperty::FromLine(line);
        if (holdsData(property))
            continue;
        const QString value = unescaped(property.value);
        addText(value);
        if (property.is(u"TEL"))
            addPhone(value);
    }
}
