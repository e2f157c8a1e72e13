/*
 * Paints the strip's whole background: a vertical gradient, with a darker line over its bottom
 * row.
 */
#include "app/toolstrip.h"

#include <QLinearGradient>
#include <QPainter>

ToolStrip::ToolStrip(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rectangle, so Qt can skip erasing it first; an area left
    // unpainted would show stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, QColor(250, 252, 254));
    back.setColorAt(0.5, QColor(235, 242, 250));
    back.setColorAt(1, QColor(220, 231, 244));
    p.fillRect(rect(), back);
    p.setPen(QColor(160, 180, 205));
    p.drawLine(0, height() - 1, width(), height() - 1);
}
