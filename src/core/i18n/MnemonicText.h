#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// Keyboard mnemonics ("&File": Alt+F) added to translated captions. The
// translation keys stay as they are: the mark is put into the text the
// translation gave, so every language gets letters of its own words.
namespace MnemonicText {

// The mnemonic of a caption in upper case, as Qt reads it: the character
// after the first "&" that is not part of an escaped "&&". None when the
// caption has none.
std::optional<QChar> Of(const QString &caption);

// The captions of one menu bar or one dialog, each with a mnemonic of its
// own. A caption that has one keeps it; every other caption gets an "&"
// before its first letter that no caption before it (and no caption with a
// mnemonic of its own) uses, letter case ignored, skipping letters that no
// key gives in upper case (the Turkish "İ"). A caption without a free
// letter stays as it was.
QStringList Assign(const QStringList &captions);

} // namespace MnemonicText
