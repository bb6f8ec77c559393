#pragma once

class QMenuBar;
class QWidget;

// Keyboard mnemonics for translated captions (see MnemonicText): Alt and
// the underlined letter open a top menu or press a dialog button.
namespace Mnemonics {

// Every top menu of the bar, in order; run after the titles are translated.
void AddToMenuBar(QMenuBar *bar);

// Every button with a caption in the window (push buttons, check boxes,
// ...), distinct within it; run after the captions are translated.
void AddToButtons(QWidget *window);

} // namespace Mnemonics
