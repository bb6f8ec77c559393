#include "gui/Mnemonics.h"

#include "core/i18n/MnemonicText.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>

namespace Mnemonics {

void AddToMenuBar(QMenuBar *bar)
{
    QList<QAction *> menus;
    QStringList titles;
    for (QAction *action : bar->actions()) {
        if (action->menu() && !action->isSeparator()) {
            menus.append(action);
            titles.append(action->text());
        }
    }
    const QStringList marked = MnemonicText::Assign(titles);
    for (qsizetype i = 0; i < menus.size(); ++i)
        menus[i]->setText(marked[i]);
}

void AddToButtons(QWidget *window)
{
    QList<QAbstractButton *> buttons;
    QStringList captions;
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
