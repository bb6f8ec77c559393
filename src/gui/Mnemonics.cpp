/*
 * Gives keyboard mnemonics to menu titles, menu items and window buttons. It collects their
 * captions, passes them together to MnemonicText::Assign and writes the marked captions back by
 * position. AddToMenuBar treats the bar's top menus as one set, then runs AddToMenu on each menu,
 * which recurses into submenus.
 */
#include "gui/Mnemonics.h"

#include "core/i18n/MnemonicText.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Mnemonics {

void AddToMenuBar(QMenuBar *bar)
{
    QList<QAction *> menus;
    QStringList titles;
    for (QAction *action : bar->actions()) {
        // Only actions that open a menu take part, and their titles are assigned together, so the
        // letters differ across the bar.
        if (action->menu() && !action->isSeparator()) {
            menus.append(action);
            titles.append(action->text());
        }
    }
    const QStringList marked = MnemonicText::Assign(titles);
    for (qsizetype i = 0; i < menus.size(); ++i) {
        menus[i]->setText(marked[i]);
        AddToMenu(menus[i]->menu());
    }
}

void AddToMenu(QMenu *menu)
{
    QList<QAction *> items;
    QStringList captions;
    for (QAction *action : menu->actions()) {
        // Separators and captionless items get no letter and take none from the others.
        if (!action->isSeparator() && !action->text().isEmpty()) {
            items.append(action);
            captions.append(action->text());
        }
    }
    const QStringList marked = MnemonicText::Assign(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->text() != marked[i])
            items[i]->setText(marked[i]);
        if (QMenu *submenu = items[i]->menu())
            AddToMenu(submenu);
    }
}

void AddToButtons(QWidget *window)
{
    QList<QAbstractButton *> buttons;
    QStringList captions;
    // findChildren searches every descendant, so buttons inside nested widgets share one set of
    // letters.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty()) {
            buttons.append(button);
            captions.append(button->text());
        }
    }
    const QStringList marked = MnemonicText::Assign(captions);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(marked[i]);
}

} // namespace Mnemonics
