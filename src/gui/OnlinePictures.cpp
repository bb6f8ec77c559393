/*
 * Draws the information windows' pictures with QPainter at whatever size is asked: a logo, a cat,
 * and a smiling and a frowning face. It takes the program icon from a bundled resource and the
 * small command icons from the current style. Each drawn picture starts from a fresh pixmap,
 * transparent except for the logo's black ground. Shapes are placed as fractions of the size, so
 * any size gives the same picture scaled.
 */
#include "gui/OnlinePictures.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace OnlinePictures {

namespace {

QPixmap blank(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap face(int size, bool smiling)
{
    QPixmap pixmap = blank(QSize(size, size));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every measure below is a fraction of the side: at size 64 the outline pen is 4 pixels wide
    // and the face circle starts about 3.8 pixels in from each edge.
    const qreal s = size;
    p.setPen(QPen(QColor(0x60, 0x40, 0x00), s / 16));
    p.setBrush(smiling ? QColor(0xFF, 0xD0, 0x30) : QColor(0xF0, 0xA0, 0x40));
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setBrush(QColor(0x40, 0x28, 0x00));
    p.drawEllipse(QRectF(s * 0.32, s * 0.30, s * 0.10, s * 0.14));
    p.drawEllipse(QRectF(s * 0.58, s * 0.30, s * 0.10, s * 0.14));
    p.setBrush(Qt::NoBrush);
    // The smile's box sits higher because the arc taken is its lower edge; the frown's box sits
    // lower and uses its upper edge.
    const QRectF mouth(s * 0.28, smiling ? s * 0.40 : s * 0.62, s * 0.44, s * 0.30);
    // Qt's arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200° to 340° is the bottom of the box, a smile; from 20° to 160° is the top, a frown.
    if (smiling)
        p.drawArc(mouth, 200 * 16, 140 * 16);
    else
        p.drawArc(mouth, 20 * 16, 140 * 16);
    return pixmap;
}

QIcon standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

} // namespace

QPixmap AppIcon(int size)
{
    // The icon is rendered from an SVG resource at the requested square size.
    return QIcon(QStringLiteral(":/icons/cardwright.svg")).pixmap(size, size);
}

QPixmap Logo(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = size.height();
    // A ring with an orbiting dot, then the name.
    p.setPen(QPen(QColor(0x30, 0xD0, 0x60), h / 14.0));
    // The ring fills the left square of side h, so the lettering starts at x = h.
    const QRectF ring(h * 0.15, h * 0.15, h * 0.7, h * 0.7);
    p.drawEllipse(ring);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(ring.right() - h * 0.04, ring.top() + h * 0.12), h * 0.08, h * 0.08);

    const QString name = QStringLiteral("QUORBIT");
    // The text area runs from the ring's square to 0.1 h short of the right edge.
    const QRectF textArea(h, 0, size.width() - h * 1.1, h);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 115);
    // The largest lettering that fits beside the ring.
    for (int pixels = int(h * 0.42); pixels > 4; --pixels) {
        // The size starts at 42% of the height and shrinks one pixel at a time; for h = 40 it
        // starts at 16. If nothing fits, the loop ends after trying 5 pixels, and that size is
        // kept.
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(name) <= textArea.width())
            break;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, name);
    return pixmap;
}

QPixmap Cat(QSize size)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // The head radius is 36% of the smaller side. At 100 by 100 it is 36 pixels, centred at (50,
    // 56), a little below the middle to leave room for the ears.
    const qreal r = qMin(w, h) * 0.36;
    const QPointF c(w / 2, h * 0.56);
    const QColor fur(0xE0, 0x90, 0x30);

    // Two triangles above the head, mirrored about the centre, are drawn before the head so that
    // the head covers their bases.
    QPainterPath ears;
    ears.moveTo(c.x() - r * 0.95, c.y() - r * 0.35);
    ears.lineTo(c.x() - r * 0.75, c.y() - r * 1.35);
    ears.lineTo(c.x() - r * 0.20, c.y() - r * 0.85);
    ears.closeSubpath();
    ears.moveTo(c.x() + r * 0.95, c.y() - r * 0.35);
    ears.lineTo(c.x() + r * 0.75, c.y() - r * 1.35);
    ears.lineTo(c.x() + r * 0.20, c.y() - r * 0.85);
    ears.closeSubpath();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(fur);
    p.drawPath(ears);
    p.drawEllipse(c, r, r * 0.9);

    p.setBrush(QColor(0x40, 0xC0, 0x40));
    p.drawEllipse(QPointF(c.x() - r * 0.38, c.y() - r * 0.15), r * 0.16, r * 0.2);
    p.drawEllipse(QPointF(c.x() + r * 0.38, c.y() - r * 0.15), r * 0.16, r * 0.2);
    p.setBrush(Qt::black);
    // Narrow black ellipses inside the green eyes give slit pupils.
    p.drawEllipse(QPointF(c.x() - r * 0.38, c.y() - r * 0.15), r * 0.05, r * 0.17);
    p.drawEllipse(QPointF(c.x() + r * 0.38, c.y() - r * 0.15), r * 0.05, r * 0.17);

    p.setBrush(QColor(0xF0, 0x80, 0x90));
    QPainterPath nose;
    nose.moveTo(c.x() - r * 0.1, c.y() + r * 0.15);
    nose.lineTo(c.x() + r * 0.1, c.y() + r * 0.15);
    nose.lineTo(c.x(), c.y() + r * 0.28);
    nose.closeSubpath();
    p.drawPath(nose);

    p.setPen(QPen(Qt::white, 1.5));
    // Three whiskers per side fan out: each starts near the nose and ends 1.2 r to the side, with
    // the tips spread 0.2 r apart.
    for (int side : {-1, 1}) {
        for (int i = -1; i <= 1; ++i) {
            p.drawLine(QPointF(c.x() + side * r * 0.25, c.y() + r * 0.3 + i * r * 0.08),
                QPointF(c.x() + side * r * 1.2, c.y() + r * 0.25 + i * r * 0.2));
        }
    }
    return pixmap;
}

QPixmap LikeFace(int size)
{
    return face(size, true);
}

QPixmap DislikeFace(int size)
{
    return face(size, false);
}

QIcon Arrow()
{
    return standard(QStyle::SP_ArrowRight);
}

QIcon Close()
{
    return standard(QStyle::SP_TitleBarCloseButton);
}

QIcon Tick()
{
    return standard(QStyle::SP_DialogApplyButton);
}

QIcon Copy()
{
    // Uses the desktop theme's copy icon when the theme has one, else a style icon.
    return QIcon::fromTheme(QStringLiteral("edit-copy"), standard(QStyle::SP_FileDialogContentsView));
}

} // namespace OnlinePictures
