#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where windows open: centred on the window they belong to and wholly on
// its screen.
namespace WindowPlacement {

// A rectangle of `size` centred on `over`, shrunk to fit `screen` and moved
// inside it.
QRect CentredWithin(QSize size, const QRect &over, const QRect &screen);

// Places `window` (not shown yet, or shown) centred on `owner` and wholly
// on the owner's screen.
void CentreOn(QWidget *window, const QWidget *owner);

} // namespace WindowPlacement
