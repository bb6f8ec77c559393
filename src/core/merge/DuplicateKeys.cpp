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

QString NameKey(QStringView fullName)
{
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
    const QString key = address.trimmed().toString().toCaseFolded();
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

QString PhoneKey(QStringView number)
{
    QString digits;
    for (const QChar c : number) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    }
    if (digits.size() < 6)
        return QString();
    return digits.size() > 8 ? digits.right(8) : digits;
}

} // namespace DuplicateKeys
