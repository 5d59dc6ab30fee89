/*
 * Paints the toolbar pictures with QPainter on a transparent 16 by 16 pixmap. toolbarIcon passes
 * the painter to draw, which selects the helpers for the picture. Each helper sets the pen and
 * brush it depends on, so nothing is carried over from one to the next. On request a greyed copy
 * of the finished pixmap is added for the disabled state.
 */
#include "workbench/sqlicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor darkRed(128, 0, 0);
const QColor plugRed(220, 0, 0);

void drawPlug(QPainter &p, int dx)
{
    p.setPen(darkRed);
    p.setBrush(plugRed);
    p.drawRect(1 + dx, 5, 5, 6);      // body
    p.drawLine(6 + dx, 6, 8 + dx, 6); // upper prong
    p.drawLine(6 + dx, 9, 8 + dx, 9); // lower prong
    // The cable starts at the left edge whatever dx is, so it grows longer as the plug moves
    // right.
    p.drawLine(0, 8, 1 + dx, 8);      // cable
}

void drawSocket(QPainter &p, int dx)
{
    p.setPen(darkRed);
    p.setBrush(plugRed);
    p.drawRect(9 + dx, 4, 5, 8);
    p.drawLine(14 + dx, 8, 15, 8);
}

void drawOpenFile(QPainter &p)
{
    p.setPen(QColor(128, 128, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {12, 5}, {12, 13}, {1, 13}}));
    p.setBrush(QColor(192, 192, 0));
    p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {12, 13}, {1, 13}}));
}

void drawSheet(QPainter &p, int x, int y)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(x, y, 8, 10);
    p.setPen(QColor(0, 0, 128));
    // Gives four text lines, 2 pixels apart: for y = 1 they lie at 3, 5, 7 and 9, inside the frame
    // that ends at 11.
    for (int line = y + 2; line < y + 10; line += 2)
        p.drawLine(x + 2, line, x + 6, line);
}

void drawBolt(QPainter &p)
{
    p.setPen(QColor(128, 128, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(QPolygon({{9, 0}, {3, 9}, {7, 9}, {5, 15}, {12, 6}, {8, 6}, {11, 0}}));
}

void drawTools(QPainter &p)
{
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawLine(3, 13, 11, 5); // wrench handle
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(192, 192, 192));
    p.drawEllipse(9, 1, 5, 5);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawLine(3, 3, 9, 9); // screwdriver handle
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(9, 9, 14, 14); // its blade
}

void drawTurn(QPainter &p, bool left)
{
    QPainterPath arc;
    // The right-hand turn mirrors the left one: each x is 15 minus its counterpart, as in 12 and 3
    // or 4 and 11.
    arc.moveTo(left ? 12 : 3, 12);
    arc.cubicTo(left ? 13 : 2, 4, left ? 5 : 10, 3, left ? 4 : 11, 6);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    // The arrowhead is centred on the x where the arc ends. For left that is 4, which puts the
    // base from 1 to 7 at height 4 and the tip at (4, 9).
    const int x = left ? 4 : 11;
    p.drawPolygon(QPolygon({{x - 3, 4}, {x + 3, 4}, {x, 9}}));
}

void drawTriangle(QPainter &p, bool left)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    if (left)
        p.drawPolygon(QPolygon({{11, 3}, {11, 12}, {5, 8}}));
    else
        p.drawPolygon(QPolygon({{5, 3}, {5, 12}, {11, 8}}));
}

void draw(QPainter &p, ToolbarPicture picture)
{
    switch (picture) {
    case ToolbarPicture::Connect:
        // Moved 2 to the right, the prongs end at x = 10, past the socket's left edge at 9. The
        // socket is painted second and covers their tips, so the two look joined.
        drawPlug(p, 2);
        drawSocket(p, 0);
        break;
    case ToolbarPicture::Disconnect:
        // Here the prongs end at x = 8 and the socket begins at 10, which leaves a visible gap.
        drawPlug(p, 0);
        drawSocket(p, 1);
        break;
    case ToolbarPicture::OpenFile: drawOpenFile(p); break;
    case ToolbarPicture::OpenCursor:
        drawSheet(p, 1, 1);
        drawSheet(p, 6, 5);
        break;
    case ToolbarPicture::Execute: drawBolt(p); break;
    case ToolbarPicture::OdbcConfig: drawTools(p); break;
    case ToolbarPicture::Undo: drawTurn(p, true); break;
    case ToolbarPicture::Redo: drawTurn(p, false); break;
    case ToolbarPicture::Prev: drawTriangle(p, true); break;
    case ToolbarPicture::Next: drawTriangle(p, false); break;
    }
}

QPixmap greyed(const QPixmap &picture)
{
    // ARGB32 stores colours not multiplied by alpha, so the grey is computed from the true colour.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Maps brightness 0 to 255 onto 128 to 255, so black turns mid-grey and white stays
            // white; the dark red with a grey value of 44 becomes 150. Alpha is kept, so the
            // background stays transparent.
            const int grey = 128 + qGray(px) / 2;
            image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(px)));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QIcon toolbarIcon(ToolbarPicture picture, bool greyDisabled)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon, since a
        // pixmap should not be copied while it is being painted on.
        QPainter p(&pixmap);
        draw(p, picture);
    }
    QIcon icon(pixmap);
    if (greyDisabled)
        icon.addPixmap(greyed(pixmap), QIcon::Disabled);
    return icon;
}
