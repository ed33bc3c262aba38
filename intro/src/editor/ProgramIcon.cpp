/*
 * Draws the program's icon with QPainter at three sizes, so that Qt can pick a fitting pixmap
 * instead of scaling a single one.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace intro {

namespace {

// A page with a folded corner holding three coloured slots of values, drawn on a 32 x 32 grid.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below uses grid units; at size 16 the factor is 0.5, so the page's right edge at
    // 27 falls on pixel 13.5.
    painter.scale(size / 32.0, size / 32.0);

    QPainterPath page;
    page.moveTo(5, 2);
    page.lineTo(21, 2);
    page.lineTo(27, 8);
    page.lineTo(27, 30);
    page.lineTo(5, 30);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x33, 0x3d, 0x4d), 1.2));
    painter.setBrush(QColor(0xfa, 0xfb, 0xfd));
    painter.drawPath(page);

    // The path stays open, so the pen draws just the two inner edges; the slanted edge already
    // belongs to the page.
    QPainterPath fold;
    fold.moveTo(21, 2);
    fold.lineTo(21, 8);
    fold.lineTo(27, 8);
    painter.setBrush(QColor(0xd5, 0xdb, 0xe6));
    painter.drawPath(fold);

    const QColor colours[] = {QColor(0x2f, 0x6f, 0xd6), QColor(0x2e, 0xa0, 0x5a),
                              QColor(0xe8, 0x8a, 0x1a)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The slots start at 11, 17.5 and 24; the last ends at 28.5, just above the page's lower
        // edge at 30.
        const qreal top = 11 + i * 6.5;
        painter.setBrush(colours[i]);
        painter.drawRoundedRect(QRectF(8, top, 16, 4.5), 1, 1);
        painter.setBrush(QColor(255, 255, 255, 200));
        for (int cell = 0; cell < 3; ++cell) {
            painter.drawRect(QRectF(10 + cell * 4.5, top + 1.5, 2.5, 1.5));
        }
    }
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64})
        icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace intro
