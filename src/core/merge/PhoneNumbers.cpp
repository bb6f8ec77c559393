#include "core/merge/PhoneNumbers.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>
#include <string_view>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr qsizetype kFewestDigits = 6;
constexpr qsizetype kTailDigits = 7;
constexpr int kTails = 10'000'000;
// A plain number of this many digits or more holds the last seven digits
// of its number even when a trunk prefix or country code stands before a
// short national number; shorter ones are parsed when noted.
constexpr qsizetype kKeptTailDigits = 9;
// The digits a number's parse decisions do not depend on, and the fewest
// and most digits a number has for its form to be found from another's
// parse (the most: its other digits fit a 64-bit shape).
constexpr qsizetype kFreeDigits = 4;
constexpr qsizetype kFewestFoundDigits = 9;
constexpr qsizetype kMostFoundDigits = 21;
// The parser reads no more than this many characters.
constexpr qsizetype kLongestParsed = 250;

bool isPlainPunctuation(char16_t u)
{
    switch (u) {
    case u' ':
    case u'\t':
    case u'-':
    case u'.':
    case u'(':
    case u')':
    case u'/':
    case u'\u00A0':
    case u'\u202F':
    case u'\u2212':
        return true;
    default:
        return u >= u'\u2010' && u <= u'\u2015'; // hyphens and dashes
    }
}

// Punctuation that the parser drops between digits, so that a number of
// digits and these parses as its digits alone (a tab or a narrow blank
// makes the parser refuse a number, so those are not among them).
bool isSkippedByParser(char16_t u)
{
    return u != u'\t' && u != u'\u202F' && isPlainPunctuation(u);
}

} // namespace

PhoneNumbers::PhoneNumbers(const QString &region) : m_region(region.isEmpty() ? "ZZ" : region.toStdString())
{
}

QString PhoneNumbers::UserRegion()
{
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory)
        return QString();
    return QLocale::territoryToCode(locale.territory());
}

PhoneNumbers::Digits PhoneNumbers::digitsOf(QStringView number)
{
    Digits d;
    bool plus = false;
    // The parser skips what stands before the first digit or "+", so a
    // "tel:" before the number changes nothing.
    bool parsable = number.size() <= kLongestParsed;
    qsizetype i = 0;
    // The first letter tested alone: the generic comparison costs more
    // than the rest of the pass, and almost no number starts with a "t".
    if (!number.isEmpty() && number.front() == u't' && number.startsWith(u"tel:")) {
        d.plain = false;
        i = 4;
    }
    for (; i < number.size(); ++i) {
        const char16_t u = number[i].unicode();
        if (u >= u'0' && u <= u'9') {
            d.digits.append(u);
            d.parserText.append(char(u));
        } else if (u == u'+' && d.digits.isEmpty() && !plus) {
            plus = true;
            d.parserText.append('+');
        } else if (plus && u == u'(' && number.sliced(i).startsWith(u"(0)")) {
            d.parserText.append('0');
            i += 2; // "+49 (0)30": the trunk zero that international forms leave out
        } else if (QChar::isDigit(u)) {
            d.digits.append(char16_t(u'0' + QChar::digitValue(u)));
            parsable = false;
        } else if (!isPlainPunctuation(u)) {
            d.plain = false;
            parsable = false;
        } else if (!isSkippedByParser(u)) {
            parsable = false;
        }
    }
    if (!parsable || d.digits.isEmpty())
        d.parserText.clear();
    return d;
}

int PhoneNumbers::tailOf(const Digits &d)
{
    int tail = 0;
    for (qsizetype i = std::max<qsizetype>(0, d.digits.size() - kTailDigits); i < d.digits.size(); ++i)
        tail = tail * 10 + (d.digits[i] - u'0');
    return tail;
}

bool PhoneNumbers::tailIsKept(const Digits &d)
{
    return d.plain && d.digits.size() >= kKeptTailDigits;
}

bool PhoneNumbers::shapeOf(const Digits &d, quint64 &shape, int &last)
{
    const bool plus = !d.parserText.isEmpty() && d.parserText[0] == '+';
    const qsizetype digits = d.parserText.size() - qsizetype(plus);
    if (digits < kFewestFoundDigits || digits > kMostFoundDigits)
        return false;
    quint64 value = 0;
    for (qsizetype i = qsizetype(plus); i < d.parserText.size() - kFreeDigits; ++i)
        value = value * 10 + quint64(d.parserText[i] - '0');
    last = 0;
    for (qsizetype i = d.parserText.size() - kFreeDigits; i < d.parserText.size(); ++i)
        last = last * 10 + (d.parserText[i] - '0');
    shape = (value << 6) | (quint64(digits) << 1) | quint64(plus);
    return true;
}

std::string PhoneNumbers::parserTextOf(quint64 shape, int last)
{
    const size_t digits = size_t((shape >> 1) & 31);
    std::string text(digits + (shape & 1), '0');
    if (shape & 1)
        text[0] = '+';
    quint64 value = shape >> 6;
    for (size_t i = text.size() - size_t(kFreeDigits); i-- > size_t(shape & 1); value /= 10)
        text[i] = char('0' + value % 10);
    for (size_t i = text.size(); i-- > text.size() - size_t(kFreeDigits); last /= 10)
        text[i] = char('0' + last % 10);
    return text;
}

QString PhoneNumbers::keyOf(char16_t mark, const Digits &d)
{
    QString key(d.digits.size() + 1, Qt::Uninitialized);
    key[0] = QChar(mark);
    std::copy(d.digits.begin(), d.digits.end(), reinterpret_cast<char16_t *>(key.data()) + 1);
    return key;
}

const std::string &PhoneNumbers::e164Of(const std::string &text, const std::string &cacheKey)
{
    const auto [it, added] = m_parsed.try_emplace(cacheKey);
    if (!added)
        return it->second;
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    PhoneNumber parsed;
    if (util.Parse(text, m_region, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR)
        util.Format(parsed, PhoneNumberUtil::E164, &it->second);
    return it->second;
}

QString PhoneNumbers::parsedKey(QStringView number, const Digits &d)
{
    const std::string given = number.toString().toStdString();
    const std::string text(d.parserText.begin(), d.parserText.end());
    const std::string &e164 = text.empty() ? e164Of(given, '\x01' + given) : e164Of(text, text);
    return e164.empty() ? keyOf(u'#', d) : QString::fromStdString(e164);
}

int PhoneNumbers::startOf(quint64 shape, int last)
{
    auto it = m_shapes.constFind(shape);
    if (it != m_shapes.cend())
        return *it;
    // The first number of a shape is parsed; its form, less the last four
    // digits, is the start of the forms of the others.
    int start = -1;
    const std::string text = parserTextOf(shape, last);
    const std::string &e164 = e164Of(text, text);
    const std::string_view free = std::string_view(text).substr(text.size() - size_t(kFreeDigits));
    if (e164.size() > size_t(kFreeDigits) && std::string_view(e164).ends_with(free)) {
        const auto [known, added] = m_startNumbers.try_emplace(e164.substr(0, e164.size() - size_t(kFreeDigits)), 0);
        if (added) {
            known->second = int(m_starts.size());
            m_starts.push_back(known->first);
        }
        start = known->second;
    }
    m_shapes.insert(shape, start);
    return start;
}

QString PhoneNumbers::foundKey(qint64 form) const
{
    const std::string &start = m_starts[size_t(form / 10'000)];
    QString key(qsizetype(start.size()) + kFreeDigits, Qt::Uninitialized);
    QChar *out = key.data();
    for (const char c : start)
        *out++ = QLatin1Char(c);
    for (int last = int(form % 10'000), i = int(kFreeDigits) - 1; i >= 0; --i, last /= 10)
        out[i] = QChar(u'0' + last % 10);
    return key;
}

bool PhoneNumbers::tailShared(int tail) const
{
    return (m_twice[size_t(tail) / 64] >> (tail % 64)) & 1;
}

void PhoneNumbers::countFoundForms()
{
    m_counted = true;
    m_found.clear();
    for (const Noted &n : m_notedForms) {
        if (n.tailKept && !tailShared(n.tail))
            continue;
        if (const int start = startOf(n.shape, n.last); start >= 0)
            ++m_found[formOf(start, n.last)];
    }
}

QString PhoneNumbers::matchingKey(QStringView number, const Digits &d)
{
    quint64 shape = 0;
    int last = 0;
    if (m_counted && shapeOf(d, shape, last)) {
        if (const int start = startOf(shape, last); start >= 0) {
            const qint64 form = formOf(start, last);
            if (m_found.value(form, 0) == 1)
                return foundKey(form);
        }
    }
    return parsedKey(number, d);
}

void PhoneNumbers::Note(QStringView number)
{
    const Digits d = digitsOf(number);
    if (d.digits.size() < kFewestDigits)
        return;
    if (m_once.empty()) {
        m_once.assign(kTails / 64 + 1, 0);
        m_twice.assign(kTails / 64 + 1, 0);
    }
    m_noted = true;
    m_counted = false;
    Noted noted;
    noted.tailKept = tailIsKept(d);
    const bool found = shapeOf(d, noted.shape, noted.last);
    if (noted.tailKept) {
        noted.tail = tailOf(d);
    } else {
        const int start = found ? startOf(noted.shape, noted.last) : -1;
        const QString key = start >= 0 ? foundKey(formOf(start, noted.last)) : parsedKey(number, d);
        for (const QChar c : QStringView(key).sliced(std::max<qsizetype>(1, key.size() - kTailDigits)))
            noted.tail = noted.tail * 10 + (c.unicode() - u'0');
    }
    const size_t word = size_t(noted.tail) / 64;
    const quint64 bit = quint64(1) << (noted.tail % 64);
    m_twice[word] |= m_once[word] & bit;
    m_once[word] |= bit;
    if (found)
        m_notedForms.push_back(noted);
}

QString PhoneNumbers::Key(QStringView number)
{
    const Digits d = digitsOf(number);
    if (d.digits.size() < kFewestDigits)
        return QString();
    if (m_noted && tailIsKept(d) && !tailShared(tailOf(d)))
        return keyOf(u'~', d);
    if (m_noted && !m_counted)
        countFoundForms();
    return matchingKey(number, d);
}
