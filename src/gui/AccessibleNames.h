#pragma once

class QWidget;

// Names for screen readers: every control of a window without a name of
// its own gets one from what the eye reads beside it.
namespace AccessibleNames {

// Whether a widget is a control a user operates (buttons, text boxes,
// lists, combo boxes, ...), which a screen reader must be able to name.
bool IsControl(const QWidget *widget);

// Names each control of the window (the window itself included) from, in
// this order: its own caption (a button's text, without the mnemonic
// mark); the label whose buddy it is; the label just before it in its
// layout; its tool tip; its placeholder text; the title of the group box
// or window around it. Names given before by hand are kept; those given
// here follow the captions when run again after a translation.
void Assign(QWidget *window);

} // namespace AccessibleNames
