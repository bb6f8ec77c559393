/*
 * Keyboard handling for a row of buttons: an event filter on each button catches its key presses.
 * Only the button at m_current takes Tab focus; the others take none. moveTo hands the focus on.
 */
#include "gui/LetterBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

LetterBar::LetterBar(const QList<QPushButton *> &buttons, QObject *parent) : QObject(parent), m_buttons(buttons)
{
    setObjectName(QStringLiteral("letterBar"));
    for (QPushButton *button : m_buttons) {
        button->installEventFilter(this);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // tabStop is null for an empty list, so no button becomes a Tab stop.
    if (QPushButton *first = tabStop())
        first->setFocusPolicy(Qt::TabFocus);
}

bool LetterBar::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as objects: a button being destroyed is no QPushButton any more.
    int index = -1;
    for (int i = 0; i < m_buttons.size(); ++i) {
        // No break: with duplicate entries, the last match gives the index.
        if (static_cast<QObject *>(m_buttons[i]) == watched)
            index = i;
    }
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier except the keypad flag, such as Shift+Left, is left unhandled.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveTo(index - 1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveTo(index + 1);
        return true;
    case Qt::Key_Home:
        moveTo(0);
        return true;
    case Qt::Key_End:
        moveTo(int(m_buttons.size()) - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A push button outside a dialog ignores Enter; Space it handles.
        m_buttons[index]->click();
        return true;
    default:
        return false;
    }
}

void LetterBar::moveTo(int index)
{
    const int count = int(m_buttons.size());
    if (count == 0)
        return;
    // Wraps both ways: with 27 buttons, -1 becomes (-1 % 27 + 27) % 27 = 26 and 27 becomes 0.
    index = (index % count + count) % count;
    // The old stop drops out of the Tab chain, so only one button stays in it.
    m_buttons[m_current]->setFocusPolicy(Qt::NoFocus);
    m_current = index;
    m_buttons[m_current]->setFocusPolicy(Qt::TabFocus);
    m_buttons[m_current]->setFocus(Qt::OtherFocusReason);
}
