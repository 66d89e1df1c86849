#include "desktop/status_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QColor colourOf(DesktopStatus::State state) {
    switch (state) {
    case DesktopStatus::State::Connected:
        return QColor(0x10, 0x7c, 0x10);
    case DesktopStatus::State::TimeLow:
        return QColor(0xd8, 0x6c, 0x00);
    case DesktopStatus::State::NotConnected:
    case DesktopStatus::State::LastKnown:
        // Grey, not green, while nothing is known for sure; the slash is for no session.
        break;
    }
    return QColor(0x6e, 0x6e, 0x6e);
}

QPixmap draw(DesktopStatus::State state, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colourOf(state));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);

    // Three Wi-Fi arcs and the dot, in white.
    QPen pen(Qt::white, s * 0.085, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(s / 2, s * 0.74);
    for (const qreal radius : {s * 0.44, s * 0.30, s * 0.16}) {
        const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
        painter.drawArc(box, 45 * 16, 90 * 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, s * 0.06, s * 0.06);
    if (state == DesktopStatus::State::NotConnected) {
        painter.setPen(QPen(Qt::white, s * 0.085, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
    }
    return pixmap;
}
} // namespace

QIcon statusIcon(DesktopStatus::State state) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(draw(state, size));
    return icon;
}
