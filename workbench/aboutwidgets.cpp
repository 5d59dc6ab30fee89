/*
 * Paints and handles the about box's small widgets: text with a shadow, a clickable label and a
 * horizontal gradient. Colours come from the widget's palette, and the painting runs inside
 * App::guarded.
 */
#include "workbench/aboutwidgets.h"

#include "platform/application.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

ShadowLabel::ShadowLabel(QWidget *parent) : QLabel(parent) { }

void ShadowLabel::paintEvent(QPaintEvent *)
{
    App::guarded([this] {
        QPainter p(this);
        p.setFont(font());
        const QRect r = contentsRect();
        // The shadow goes first, so that the real text covers it wherever the two overlap.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(r.translated(-1, -1), int(alignment()), text());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, int(alignment()), text());
    });
}

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The label still gets the release after a press on it is dragged away, so letting go outside
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

GradientBand::GradientBand(QWidget *parent) : QWidget(parent) { }

void GradientBand::paintEvent(QPaintEvent *)
{
    App::guarded([this] {
        QPainter p(this);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, palette().color(QPalette::Highlight));
        gradient.setColorAt(1, palette().color(QPalette::Button));
        p.fillRect(rect(), gradient);
    });
}
