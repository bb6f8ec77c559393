#include "core/i18n/MnemonicText.h"

#include <QSet>

namespace MnemonicText {

std::optional<QChar> Of(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i; // an escaped "&" shown as itself
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return std::nullopt;
}

QStringList Assign(const QStringList &captions)
{
    QSet<QChar> taken;
    for (const QString &caption : captions) {
        if (const auto mark = Of(caption))
            taken.insert(*mark);
    }
    QStringList out;
    for (const QString &caption : captions) {
        QString marked = caption;
        if (!Of(caption)) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar letter = caption[i].toUpper();
                // Qt binds the upper-case form; an upper-case letter whose
                // lower case does not lead back to it (the Turkish "İ",
                // which has none of its own in Qt's tables) could not be
                // typed.
                const bool typeable = letter.toLower().toUpper() == letter
                    && !(letter.isUpper() && letter.toLower() == letter);
                if (caption[i].isLetter() && typeable && !taken.contains(letter)) {
                    taken.insert(letter);
                    marked.insert(i, QLatin1Char('&'));
                    break;
                }
            }
        }
        out.append(marked);
    }
    return out;
}

} // namespace MnemonicText
