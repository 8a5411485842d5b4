/*
 * Paints a top-down mouse with QPainter, back to front, in a local picture space 176 units wide
 * whose centre line is x = 88. Shell, MainButton and Pill supply the shapes, and PaintMouse layers
 * them: shadow, side buttons, body, light strips, main buttons, wheel channel, mark. Later layers
 * cover the edges of earlier ones, so the order is part of the picture. The painter is shifted for
 * the drawing and restored, after which the button positions are worked out by hand in the
 * caller's coordinates.
 */
#include "mousepicture.h"

#include "paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace skingen {

namespace {

// The shell, right half mirrored to the left, in picture coordinates with the
// top centre at (88, 0).
QPainterPath Shell()
{
    // Runs clockwise from the top centre. The left half repeats the right with x replaced by 176 -
    // x, for example 156 becomes 20 and 165 becomes 11, so a change to one side has to be made to
    // the other as well.
    QPainterPath path;
    path.moveTo(88, 0);
    path.cubicTo(126, 0, 150, 14, 156, 54);
    path.cubicTo(161, 92, 153, 126, 152, 156);
    path.cubicTo(151, 188, 167, 222, 165, 256);
    path.cubicTo(163, 292, 128, 306, 88, 306);
    path.cubicTo(48, 306, 13, 292, 11, 256);
    path.cubicTo(9, 222, 25, 188, 24, 156);
    path.cubicTo(23, 126, 15, 92, 20, 54);
    path.cubicTo(26, 14, 50, 0, 88, 0);
    path.closeSubpath();
    return path;
}

// One main button: the front part of one side, up to its curved back edge.
QPainterPath MainButton(bool leftSide)
{
    // The inner edges stand at x = 86 and x = 90, which leaves a gap of 4 around the centre line.
    // Closing the path draws that straight inner edge, and the two sides mirror each other by 176
    // - x.
    QPainterPath b;
    if (leftSide) {
        b.moveTo(86, 3);
        b.cubicTo(52, 3, 30, 17, 24, 54);
        b.cubicTo(20, 90, 26, 122, 26, 150);
        b.cubicTo(44, 142, 64, 138, 86, 137);
    } else {
        b.moveTo(90, 3);
        b.cubicTo(124, 3, 146, 17, 152, 54);
        b.cubicTo(156, 90, 150, 122, 150, 150);
        b.cubicTo(132, 142, 112, 138, 90, 137);
    }
    b.closeSubpath();
    return b;
}

// The gradient runs from the left edge to the right one, so `top` colours the left side and
// `bottom` the right. Pen and brush stay changed on return, so a caller sets its own before it
// draws on.
void Pill(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, const QColor& edge)
{
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    // Half the shorter side rounds the short ends fully: a 20 by 26 pill gets a radius of 10.
    const qreal radius = std::min(r.width(), r.height()) / 2;
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

std::array<QPointF, 10> PaintMouse(QPainter& p, const QPointF& topCentre)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Puts local (88, 0) on topCentre. With topCentre at (300, 40), the local origin lands on
    // (212, 40).
    p.translate(topCentre - QPointF(88, 0));

    const QPainterPath shell = Shell();

    // Shadow on the desk.
    {
        // The shadow is the shell moved 5 right and 9 down, so what stays visible after the body
        // is painted is a rim at the lower right.
        QRadialGradient shadow(QPointF(92, 170), 190);
        shadow.setColorAt(0.0, QColor(0, 0, 0, 170));
        shadow.setColorAt(0.75, QColor(0, 0, 0, 60));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawPath(shell.translated(5, 9));
    }

    // Side buttons stand out of the left flank; drawn first so the shell
    // overlaps their inner ends.
    const QColor sideTop(0x3A, 0x3A, 0x46);
    const QColor sideBottom(0x22, 0x22, 0x2A);
    const QColor sideEdge(0x5A, 0x5A, 0x68);
    Pill(p, QRectF(10, 96, 20, 26), sideTop, sideBottom, sideEdge); // 8, the thumb button
    Pill(p, QRectF(6, 160, 26, 48), sideTop, sideBottom, sideEdge); // 5, forward
    Pill(p, QRectF(4, 212, 26, 46), sideTop, sideBottom, sideEdge); // 4, back

    // The shell: matte charcoal with a broad highlight along its spine.
    {
        QLinearGradient body(0, 0, 176, 0);
        body.setColorAt(0.0, QColor(0x14, 0x14, 0x19));
        body.setColorAt(0.35, QColor(0x2A, 0x2A, 0x33));
        body.setColorAt(0.55, QColor(0x30, 0x30, 0x3A));
        body.setColorAt(1.0, QColor(0x15, 0x15, 0x1A));
        p.setPen(QPen(QColor(0x4A, 0x4A, 0x56), 1.2));
        p.setBrush(body);
        p.drawPath(shell);

        // Past the radius of 120 the gradient keeps its last, fully transparent colour, so the
        // front of the shell is left unchanged.
        QRadialGradient sheen(QPointF(80, 220), 120);
        sheen.setColorAt(0.0, QColor(255, 255, 255, 26));
        sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sheen);
        p.drawPath(shell);
    }

    // Light strips along both flanks.
    for (const bool left : {true, false}) {
        QPainterPath strip;
        if (left) {
            strip.moveTo(34, 168);
            strip.cubicTo(34, 210, 20, 248, 30, 282);
        } else {
            strip.moveTo(142, 168);
            strip.cubicTo(142, 210, 156, 248, 146, 282);
        }
        QLinearGradient g(0, 168, 0, 282);
        g.setColorAt(0.0, QColor(0xB7, 0x22, 0x86, 0));
        g.setColorAt(0.4, QColor(0xD8, 0x3C, 0xA6, 230));
        g.setColorAt(1.0, QColor(0x4F, 0x18, 0x80, 200));
        p.setBrush(Qt::NoBrush);
        // The wide, faint stroke goes down first as a halo, and the narrow one is drawn on top of
        // it as the light itself.
        p.setPen(QPen(QBrush(QColor(0xB7, 0x22, 0x86, 60)), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strip);
        p.setPen(QPen(QBrush(g), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strip);
    }

    // The two main buttons.
    for (const bool left : {true, false}) {
        const QPainterPath b = MainButton(left);
        QLinearGradient g(0, 0, 0, 150);
        g.setColorAt(0.0, QColor(0x38, 0x38, 0x44));
        g.setColorAt(1.0, QColor(0x26, 0x26, 0x2E));
        p.setPen(QPen(QColor(0x0A, 0x0A, 0x0E), 1.6));
        p.setBrush(g);
        p.drawPath(b);
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.setBrush(Qt::NoBrush);
        // The overlap of the button with its copy one unit lower has its top edge one unit inside
        // the button, so the light line appears below the dark outline there.
        p.drawPath(b.translated(0, 1).intersected(b));
    }

    // Centre channel with the wheel and the two resolution buttons.
    {
        // The channel covers x 76 to 100 and so hides the front of both inner button edges; it has
        // to come after the buttons.
        p.setPen(QPen(QColor(0x08, 0x08, 0x0B), 1));
        p.setBrush(QColor(0x0D, 0x0D, 0x11));
        p.drawRoundedRect(QRectF(76, 24, 24, 110), 11, 11);

        QLinearGradient wheel(80, 0, 96, 0);
        wheel.setColorAt(0.0, QColor(0x1A, 0x1A, 0x20));
        wheel.setColorAt(0.5, QColor(0x4A, 0x4A, 0x56));
        wheel.setColorAt(1.0, QColor(0x1A, 0x1A, 0x20));
        p.setPen(Qt::NoPen);
        p.setBrush(wheel);
        p.drawRoundedRect(QRectF(80, 31, 16, 54), 7, 7);
        p.setPen(QPen(QColor(0, 0, 0, 150), 1));
        // Twelve grooves, at y = 35 to 79. The half pixel centres each line on a pixel row when
        // topCentre has whole coordinates.
        for (int y = 35; y < 82; y += 4)
            p.drawLine(QPointF(82, y + 0.5), QPointF(94, y + 0.5));
        // The wheel's light ring.
        p.setPen(QPen(QColor(0xD8, 0x3C, 0xA6, 200), 1.4));
        p.drawLine(QPointF(88, 33), QPointF(88, 83));

        Pill(p, QRectF(80, 96, 16, 15), QColor(0x40, 0x40, 0x4C), QColor(0x2A, 0x2A, 0x32),
             QColor(0x5A, 0x5A, 0x68));
        Pill(p, QRectF(80, 114, 16, 15), QColor(0x40, 0x40, 0x4C), QColor(0x2A, 0x2A, 0x32),
             QColor(0x5A, 0x5A, 0x68));
        // Plus and minus are centred on their pills: 96 + 15 / 2 = 103.5 and 114 + 15 / 2 = 121.5.
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xD4), 1.2));
        p.drawLine(QPointF(85, 103.5), QPointF(91, 103.5));
        p.drawLine(QPointF(88, 100.5), QPointF(88, 106.5));
        p.drawLine(QPointF(85, 121.5), QPointF(91, 121.5));
    }

    // The mark on the palm rest.
    PaintLogo(p, QRectF(77, 226, 22, 22), 0.8);

    p.restore();

    // The restore has dropped the translation, so it is added again here. With topCentre at (300,
    // 40), button 1 is reported at (262, 104). The points are written out separately from the
    // shapes: the thumb button's y of 109 is the middle of its pill, 96 + 26 / 2, and moving a
    // pill means moving its point too.
    const QPointF o = topCentre - QPointF(88, 0);
    return {
        o + QPointF(50, 64),  // 1 left button
        o + QPointF(128, 44), // 2 right button
        o + QPointF(97, 58),  // 3 wheel click
        o + QPointF(12, 235), // 4 back
        o + QPointF(14, 184), // 5 forward
        o + QPointF(96, 103), // 6 resolution up
        o + QPointF(80, 121), // 7 resolution down
        o + QPointF(16, 109), // 8 thumb button
        o + QPointF(97, 38),  // 9 wheel up
        o + QPointF(97, 78),  // 10 wheel down
    };
}

} // namespace skingen
