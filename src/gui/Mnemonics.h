#pragma once

class QMenu;
class QMenuBar;
class QWidget;

// Keyboard mnemonics for translated captions (see MnemonicText): Alt and
// the underlined letter open a top menu or press a dialog button.
namespace Mnemonics {

// Every top menu of the bar and every item of its menus, distinct within
// each menu; run after the captions are translated.
void AddToMenuBar(QMenuBar *bar);
// The items of one menu and of its submenus; captions that keep a mark
// keep their letter, so a caption that changes (Undo's) gets a free one.
void AddToMenu(QMenu *menu);

// Every button with a caption in the window (push buttons, check boxes,
// ...), distinct within it; run after the captions are translated.
void AddToButtons(QWidget *window);

} // namespace Mnemonics
