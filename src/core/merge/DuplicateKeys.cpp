#include "core/merge/DuplicateKeys.h"

#include <QStringList>

#include <algorithm>

namespace DuplicateKeys {

namespace {

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c.unicode() < 32 || c.category() == QChar::Other_Format;
}

} // namespace

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The same key for a name of ASCII letters only, without the Unicode
// tables: most names are, and the search keys a whole book.
QString asciiNameKey(QStringView fullName)
{
    QStringList words;
    QString word;
    for (const QChar c : fullName) {
        const char16_t u = c.unicode();
        if (u <= 32) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else if ((u >= u'A' && u <= u'Z')) {
            word += QChar(u + 32);
        } else if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || !c.isPunct()) {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    std::sort(words.begin(), words.end());
    return words.join(u' ');
}

} // namespace

QString NameKey(QStringView fullName)
{
    if (isAscii(fullName))
        return asciiNameKey(fullName);

    // Folding before and after the decomposition: NFKD can turn a folded
    // letter into one with an upper-case compatibility form (and back).
    const QString decomposed
        = fullName.toString().toCaseFolded().normalized(QString::NormalizationForm_KD).toCaseFolded();
    QStringList words;
    QString word;
    for (const QChar c : decomposed) {
        if (isBlank(c)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else if (c == u'\u0131') {
            word += u'i'; // the dotless i folds to nothing else; "Işık" is "ISIK"
        } else if (c == u'\u00DF') {
            word += QStringLiteral("ss"); // the full folding, which Qt's one-to-one folding lacks
        } else if (!isMark(c) && !c.isPunct()) {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    std::sort(words.begin(), words.end());
    return words.join(u' ');
}

QString EmailKey(QStringView address)
{
    const QStringView trimmed = address.trimmed();
    const QString key = isAscii(trimmed) ? trimmed.toString().toLower() : trimmed.toString().toCaseFolded();
    const qsizetype at = key.lastIndexOf(u'@');
    if (at <= 0 || at == key.size() - 1)
        return QString();
    static const QStringView kRoles[] = {u"info", u"admin", u"office", u"support", u"noreply", u"sales"};
    const QStringView local = QStringView(key).first(at);
    for (QStringView role : kRoles) {
        if (local == role)
            return QString();
    }
    return key;
}

QString PhoneTail(QStringView number)
{
    // The last eight digits, gathered from the end; only the count of the
    // others matters.
    char16_t last[8];
    qsizetype digits = 0;
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        const QChar c = number[i];
        if (!c.isDigit())
            continue;
        if (digits < 8)
            last[7 - digits] = char16_t(u'0' + c.digitValue());
        ++digits;
    }
    if (digits < 6)
        return QString();
    const qsizetype kept = std::min<qsizetype>(digits, 8);
    return QString(reinterpret_cast<const QChar *>(last + 8 - kept), kept);
}

QString Folded(QStringView text)
{
    const QString decomposed = text.toString().toCaseFolded().normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString out;
    out.reserve(decomposed.size());
    bool blank = false;
    for (const QChar c : decomposed) {
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (isMark(c))
            continue;
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

int Completeness(QStringView text)
{
    int score = 0;
    for (const QChar c : text.toString().normalized(QString::NormalizationForm_D)) {
        if (c.isUpper() || isMark(c))
            ++score;
    }
    return score;
}

} // namespace DuplicateKeys
