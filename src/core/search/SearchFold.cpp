#include "core/search/SearchFold.h"

namespace SearchFold {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Separator_Space;
}

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Appends the text with blanks collapsed; marks are dropped and ASCII
// letters lowered on the way. `text` is already decomposed and folded
// when it holds anything beyond ASCII.
void appendCollapsed(QString &out, QStringView text)
{
    bool blank = false;
    for (const QChar c : text) {
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (isMark(c))
            continue;
        if (blank)
            out += u' ';
        blank = false;
        const char16_t u = c.unicode();
        out += (u >= u'A' && u <= u'Z') ? QChar(u + (u'a' - u'A')) : c;
    }
}

} // namespace

QString Fold(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Most values are plain ASCII: lowering and collapsing is all they need,
    // and normalising them would only cost time.
    if (isAscii(text)) {
        appendCollapsed(out, text);
        return out;
    }
    // Folding before and after the decomposition catches both the letters
    // that fold into decomposable ones and those that decompose into
    // letters with a case.
    QString decomposed = text.toString().toCaseFolded().normalized(QString::NormalizationForm_KD).toCaseFolded();
    // Qt folds case letter by letter; the sharp s folds to two letters.
    decomposed.replace(u'\u00DF', QStringLiteral("ss")).replace(u'\u1E9E', QStringLiteral("ss"));
    appendCollapsed(out, decomposed);
    return out;
}

QString Digits(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out += c;
    }
    return out;
}

bool IsPhoneLike(QStringView text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!isBlank(c) && !QStringView(u"+-()./").contains(c))
            return false;
    }
    return digit;
}

} // namespace SearchFold
