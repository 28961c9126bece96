#include "errors/ErroPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velka::errors {

QPixmap erroBackground()
{
    QPixmap pixmap(479, 209);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A navy band down the left edge, fading into the white message area.
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0.0, QColor(0, 0, 128));
    band.setColorAt(0.7, QColor(70, 90, 170));
    band.setColorAt(1.0, Qt::white);
    p.fillRect(QRect(0, 0, 150, 209), band);
    // A pale strip behind the buttons and a thin navy border around the window.
    p.fillRect(QRect(150, 163, 329, 46), QColor(232, 236, 248));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawRect(QRectF(1, 1, 477, 207));
    // The product's mark in the band: three stacked chevrons.
    p.setPen(QPen(QColor(255, 255, 255, 180), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < 3; ++i) {
        QPainterPath chevron;
        const qreal y = 70 + i * 22;
        chevron.moveTo(30, y);
        chevron.lineTo(55, y + 14);
        chevron.lineTo(80, y);
        p.drawPath(chevron);
    }
    return pixmap;
}

QPixmap erroIcon()
{
    QPixmap pixmap(48, 49);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A yellow warning triangle with a dark exclamation mark.
    QPainterPath triangle;
    triangle.moveTo(24, 3);
    triangle.lineTo(46, 45);
    triangle.lineTo(2, 45);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(120, 80, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 0));
    p.drawRoundedRect(QRectF(21.5, 16, 5, 18), 2, 2);
    p.drawEllipse(QPointF(24, 39), 3, 3);
    return pixmap;
}

} // namespace velka::errors
