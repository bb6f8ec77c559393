#include "gui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QRect CentredWithin(QSize size, const QRect &over, const QRect &screen)
{
    size = size.boundedTo(screen.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(over.center());
    // Pulled back inside the screen: right and bottom first, so that a
    // window as large as the screen ends at its top left corner.
    placed.moveRight(std::min(placed.right(), screen.right()));
    placed.moveBottom(std::min(placed.bottom(), screen.bottom()));
    placed.moveLeft(std::max(placed.left(), screen.left()));
    placed.moveTop(std::max(placed.top(), screen.top()));
    return placed;
}

void CentreOn(QWidget *window, const QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect over = owner ? owner->frameGeometry() : available;
    // The frame's extra (title bar, borders) counts against the screen. A
    // window not shown yet has no frame: the owner's tells what the window
    // manager will add.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (owner)
        frame = frame.expandedTo(owner->frameGeometry().size() - owner->geometry().size());
    const QRect outer = CentredWithin(window->size() + frame, over, available);
    window->resize(outer.size() - frame);
    window->move(outer.topLeft());
}

} // namespace WindowPlacement
