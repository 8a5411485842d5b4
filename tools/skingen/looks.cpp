/*
 * Draws a control by its look, one control in one state per call. PaintGenericLook is the single
 * way in: it switches on the look and passes painter, control and, where it matters, state to a
 * helper. The helpers keep nothing between calls; they work from the control's rect, icon and
 * param, and what param means depends on the look. Helpers that change the pen, brush or render
 * hints restore them before they return. A result of true means the look is settled, even where
 * nothing was drawn; false leaves it to the caller.
 */
#include "paint.h"

#include <QLinearGradient>
#include <QRadialGradient>

// The looks controls of several windows share.

namespace skingen {

namespace {

// The surface goes down first because the glyph is drawn over it. The 10-unit glyph is centred in
// height: on a button 26 high it starts 8 below the top. Icon::None leaves the bare surface.
void PaintButtonLook(QPainter& p, const Control& c, State s, bool primary)
{
    const QRectF r(c.rect);
    PaintSurface(p, r, s, 4.0, primary);
    if (c.icon != Icon::None) {
        // Captions of these buttons start at the left; the glyph sits at the
        // right end, where no caption reaches.
        const QRectF box(r.right() + 1 - 20, r.top() + (r.height() - 10) / 2.0, 10, 10);
        PaintIcon(p, c.icon, box, GlyphColour(s, !primary));
    }
}

// Over and Down share the full red of the bar; Normal shows a weaker red at alpha 170, Disabled a
// dull one.
void PaintDanger(QPainter& p, const Control& c, State s)
{
    PaintSurface(p, QRectF(c.rect), s, 4.0);
    // The caption keeps off the bottom four rows; a warning bar lives there.
    QColor bar = s == State::Disabled ? QColor(0x3A, 0x1C, 0x26)
                 : s == State::Normal ? QColor(0xC0, 0x2A, 0x55, 170)
                                      : QColor(0xF0, 0x3C, 0x6E);
    // QRect::bottom() is the last row inside the rect, so the bar takes the rows bottom - 3 and
    // bottom - 2. For a button at 436 and 26 high, bottom is 461 and the bar fills 458 and 459. A
    // caption area 22 high ends at row 457, just above it.
    p.fillRect(QRect(c.rect.left() + 5, c.rect.bottom() - 3, c.rect.width() - 10, 2), bar);
}

// Normal and Disabled draw the glyph alone, so the title band shows around it; a rounded plate
// appears only under Over and Down.
void PaintTitleIcon(QPainter& p, const Control& c, State s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    if (s == State::Over || s == State::Down) {
        const bool close = c.icon == Icon::Close;
        // Close is told apart by its red plate; the other title icons get purple ones.
        QColor fill = close ? QColor(0xC0, 0x2A, 0x55) : Colour::kAccentDeep;
        if (s == State::Over && !close)
            fill = QColor(0x6A, 0x22, 0x9E);
        // Down is settled last and replaces whatever fill was picked above, for both kinds of
        // icon.
        if (s == State::Down)
            fill = close ? QColor(0x8A, 0x18, 0x3A) : QColor(0x3A, 0x10, 0x5F);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 4, 4);
    }
    p.restore();
    const QColor glyph = s == State::Disabled ? Colour::kGlyphDisabled
                         : s == State::Normal ? Colour::kTextDim
                                              : QColor(255, 255, 255);
    // The help glyph gets 12 units and the others 9. Halving the spare room centres either size: 9
    // in a width of 28 leaves 9.5 on both sides.
    const qreal size = c.icon == Icon::Help ? 12 : 9;
    const QRectF box(c.rect.left() + (c.rect.width() - size) / 2.0,
                     c.rect.top() + (c.rect.height() - size) / 2.0, size, size);
    PaintIcon(p, c.icon, box, glyph);
}

// A lit lamp looks the same in every state; s matters only while it is unlit, for the ring under
// Over and the fill under Disabled.
void PaintLed(QPainter& p, const QPointF& centre, qreal radius, State s, bool lit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (lit) {
        // The halo fades out at three times the radius, so it can spill over the control's rect. A
        // lamp in a 16 by 16 rect has radius 4 and a halo of 12, while the rect's edge is only 8
        // from the centre.
        QRadialGradient halo(centre, radius * 3);
        halo.setColorAt(0, QColor(0xF0, 0x50, 0xC0, 150));
        halo.setColorAt(1, QColor(0xF0, 0x50, 0xC0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(centre, radius * 3, radius * 3);
        // The gradient's centre is shifted up and to the left, which makes the core look like a
        // bulb lit from there. The ellipse itself stays on the true centre.
        QRadialGradient core(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
        core.setColorAt(0, QColor(255, 220, 245));
        core.setColorAt(0.5, QColor(0xF0, 0x50, 0xC0));
        core.setColorAt(1, Colour::kAccent);
        p.setBrush(core);
        p.drawEllipse(centre, radius, radius);
    } else {
        p.setPen(QPen(s == State::Over ? Colour::kAccent : QColor(0x50, 0x50, 0x5C), 1));
        p.setBrush(s == State::Disabled ? Colour::kDisabledFill : QColor(0x0E, 0x0E, 0x12));
        p.drawEllipse(centre, radius, radius);
    }
    p.restore();
}

// A param of 1 adds a lamp at the left end, lit while the toggle is Down. Its centre is 10.5 in
// and its halo has radius 9, so the glow starts 1.5 inside the left edge.
void PaintToggle(QPainter& p, const Control& c, State s)
{
    PaintSurface(p, QRectF(c.rect), s, 4.0);
    if (c.param == 1) {
        const QPointF led(c.rect.left() + 10.5, c.rect.top() + c.rect.height() / 2.0);
        PaintLed(p, led, 3.0, s, s == State::Down);
    }
    if (s == State::Down) {
        // The chosen setting keeps a bright bar under its caption.
        p.fillRect(QRect(c.rect.left() + 6, c.rect.bottom() - 2, c.rect.width() - 12, 2),
                   Colour::kAccentBright);
    }
}

void PaintRadio(QPainter& p, const Control& c, State s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre = QRectF(c.rect).center();
    // The 1.5 taken off leaves room for half the ring's pen. A 16 by 16 rect gives r = 6.5, and
    // with the 1.4 pen the ring reaches 7.2 of the 8 available.
    const qreal r = std::min(c.rect.width(), c.rect.height()) / 2.0 - 1.5;
    QColor ring = s == State::Disabled ? Colour::kDisabledBorder
                  : s == State::Normal ? QColor(0x66, 0x66, 0x74)
                                       : Colour::kAccentBright;
    p.setPen(QPen(ring, 1.4));
    p.setBrush(s == State::Disabled ? Colour::kDisabledFill : QColor(0x0C, 0x0C, 0x10));
    p.drawEllipse(centre, r, r);
    // Down is the chosen setting and gets a solid dot; Over gets a faint, slightly smaller one as
    // a hint. The other two states leave the ring empty.
    if (s == State::Down) {
        QRadialGradient dot(centre, r * 0.6);
        dot.setColorAt(0, QColor(0xFF, 0xB0, 0xE8));
        dot.setColorAt(1, Colour::kAccent);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(centre, r * 0.55, r * 0.55);
    } else if (s == State::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xB7, 0x22, 0x86, 90));
        p.drawEllipse(centre, r * 0.5, r * 0.5);
    }
    p.restore();
}

// param is the number of segments. Both looks use the same segment rects, which they must, or the
// slider's two parts would not line up where they meet.
void PaintSegments(QPainter& p, const Control& c, State s)
{
    // Main shows the empty bar, Over the full one; the slider shows the part
    // of each up to its value.
    const bool filled = s == State::Over;
    // A count of zero or less becomes one, which keeps the division below valid.
    const int n = std::max(1, c.param);
    // Whole-number division, so a remainder stays blank at the right end: 100 units in 7 segments
    // gives a pitch of 14 and leaves 2 over. Two units of the pitch form the gap.
    const int pitch = c.rect.width() / n;
    for (int i = 0; i < n; ++i) {
        const QRect seg(c.rect.left() + i * pitch, c.rect.top() + 1, pitch - 2, c.rect.height() - 2);
        if (filled) {
            QLinearGradient g(0, seg.top(), 0, seg.bottom());
            // t runs from 0 at the first segment to 255 at the last and blends purple into pink.
            // Five segments give 0, 63, 127, 191 and 255; at 127 the red part is 79 + 104 * 127 /
            // 255 = 130. A lone segment takes the end colour, which also avoids dividing by zero.
            const int t = n > 1 ? 255 * i / (n - 1) : 255;
            const QColor a(0x4F + (0xB7 - 0x4F) * t / 255, 0x18 + (0x22 - 0x18) * t / 255,
                           0x80 + (0x86 - 0x80) * t / 255);
            g.setColorAt(0, a.lighter(135));
            g.setColorAt(1, a);
            p.fillRect(seg, g);
            p.fillRect(QRect(seg.left(), seg.top(), seg.width(), 1), QColor(255, 255, 255, 60));
        } else {
            p.fillRect(seg, QColor(0x22, 0x22, 0x2A));
            p.fillRect(QRect(seg.left(), seg.top(), seg.width(), 1), QColor(0, 0, 0, 120));
        }
    }
}

// chevronWidth is the strip kept at the right end for the divider and the arrow. It has to agree
// with the caption area, or text would run under the arrow.
void PaintChevronField(QPainter& p, const Control& c, State s, int chevronWidth)
{
    PaintSurface(p, QRectF(c.rect), s, 4.0);
    // The divider stands on the strip's first column. For a field at 92 that is 196 wide, with a
    // strip of 20, x is 287 + 1 - 20 = 268.
    const int x = c.rect.right() + 1 - chevronWidth;
    p.fillRect(QRect(x, c.rect.top() + 5, 1, c.rect.height() - 10),
               s == State::Normal ? QColor(255, 255, 255, 22) : QColor(0xD8, 0x3C, 0xA6, 90));
    const QRectF box(x + (chevronWidth - 8) / 2.0, c.rect.top() + (c.rect.height() - 8) / 2.0, 8, 8);
    PaintIcon(p, Icon::ChevronDown, box, GlyphColour(s));
}

// Down is the quiet look here and Normal the lit one, the reverse of PaintToggle.
void PaintStage(QPainter& p, const Control& c, State s)
{
    // Main is the look of the chosen stage: the program shows every other
    // stage pressed.
    if (s == State::Down) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x2C, 0x2C, 0x36), 1));
        p.setBrush(QColor(0x16, 0x16, 0x1C));
        // Insetting by half a unit puts the middle of the 1-unit outline on pixel centres, so
        // antialiasing does not smear it over two rows.
        p.drawRoundedRect(QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.restore();
        return;
    }
    if (s == State::Disabled) {
        PaintSurface(p, QRectF(c.rect), State::Disabled, 4.0);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, c.rect.top(), 0, c.rect.bottom());
    g.setColorAt(0, s == State::Over ? QColor(0x2C, 0x16, 0x3A) : QColor(0x20, 0x12, 0x2C));
    g.setColorAt(1, QColor(0x12, 0x0A, 0x1A));
    p.setPen(QPen(s == State::Over ? Colour::kAccentBright : Colour::kAccent, 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.restore();
    // Drawn after the restore as a plain filled row, one row above the rect's last.
    p.fillRect(QRect(c.rect.left() + 4, c.rect.bottom() - 1, c.rect.width() - 8, 1), Colour::kAccentBright);
}

// Over and Down share the bright border and differ in fill; Normal and Disabled share the fill and
// differ in border.
void PaintValue(QPainter& p, const Control& c, State s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = s == State::Normal     ? Colour::kSurfaceBorder
                    : s == State::Disabled ? Colour::kDisabledBorder
                                           : Colour::kAccentBright;
    QColor fill = s == State::Down   ? QColor(0x2A, 0x0E, 0x44)
                  : s == State::Over ? QColor(0x1C, 0x12, 0x26)
                                     : QColor(0x10, 0x10, 0x14);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 3, 3);
    p.restore();
    // A small corner mark says the value opens a choice.
    QPainterPath mark;
    // The mark is a right triangle with legs of 5 and its square corner at br, held 2.5 in from
    // the rect's last column and row so that it stays off the border.
    const QPointF br(c.rect.right() - 2.5, c.rect.bottom() - 2.5);
    mark.moveTo(br);
    mark.lineTo(br - QPointF(5, 0));
    mark.lineTo(br - QPointF(0, 5));
    mark.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(mark, s == State::Normal ? QColor(0x6A, 0x6A, 0x78) : Colour::kAccentBright);
    p.restore();
}

// param holds the character code of the letter, so 65 draws "A"; it must fit a single UTF-16 unit.
// No state is passed in, so the badge looks the same in all of them.
void PaintBadge(QPainter& p, const Control& c)
{
    const QString letter = QString(QChar(c.param));
    PaintText(p, QRectF(c.rect), letter, BakedFont(9, true), Colour::kTextMuted, Qt::AlignCenter);
}

// Only the outline reacts to the state, and only to Disabled; Normal, Over and Down give the same
// picture.
void PaintKeyDisplay(QPainter& p, const Control& c, State s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // A key cap seen from above: a lighter top face inside a darker skirt.
    p.setPen(QPen(s == State::Disabled ? Colour::kDisabledBorder : QColor(0x4A, 0x4A, 0x58), 1));
    p.setBrush(QColor(0x14, 0x14, 0x1A));
    p.drawRoundedRect(r, 6, 6);
    QLinearGradient face(0, r.top(), 0, r.bottom());
    face.setColorAt(0, QColor(0x2C, 0x2C, 0x36));
    face.setColorAt(1, QColor(0x20, 0x20, 0x28));
    p.setPen(QPen(QColor(255, 255, 255, 24), 1));
    p.setBrush(face);
    // The program sets its caption a little below the middle; the face sits
    // low to match.
    p.drawRoundedRect(r.adjusted(5, 9, -5, -3), 4, 4);
    p.setPen(QPen(QColor(0xB7, 0x22, 0x86, 150), 1));
    p.drawLine(QPointF(r.left() + 16, r.top() + 4.5), QPointF(r.right() - 16, r.top() + 4.5));
    p.restore();
}

// An idle or disabled entry draws nothing, so what lies underneath must already be a complete
// picture of the row.
void PaintMenuEntry(QPainter& p, const Control& c, State s)
{
    if (s == State::Normal || s == State::Disabled)
        return;
    QLinearGradient g(c.rect.left(), 0, c.rect.right(), 0);
    if (s == State::Over) {
        g.setColorAt(0, QColor(0x6A, 0x1E, 0x8E));
        g.setColorAt(1, QColor(0x3A, 0x14, 0x58));
    } else {
        g.setColorAt(0, Colour::kAccent);
        g.setColorAt(1, Colour::kAccentDeep);
    }
    p.fillRect(c.rect, g);
    p.fillRect(QRect(c.rect.left(), c.rect.top(), 2, c.rect.height()), Colour::kAccentBright);
}

} // namespace

bool PaintGenericLook(QPainter& p, const Control& c, State s)
{
    switch (c.look) {
    case Look::Button:
        PaintButtonLook(p, c, s, false);
        return true;
    case Look::Primary:
        PaintButtonLook(p, c, s, true);
        return true;
    case Look::Danger:
        PaintDanger(p, c, s);
        return true;
    case Look::TitleIcon:
        PaintTitleIcon(p, c, s);
        return true;
    case Look::Static:
    case Look::Tab:
    case Look::ListFrame:
    case Look::EditFrame:
    case Look::Swatch:
        // The backdrop shows through; frames are part of the backdrop.
        return true;
    case Look::Toggle:
        PaintToggle(p, c, s);
        return true;
    case Look::Radio:
        PaintRadio(p, c, s);
        return true;
    case Look::Lamp:
        // The 4 taken off the half size leaves part of the rect for the halo: 16 by 16 gives a
        // radius of 4. Down means lit.
        PaintLed(p, QRectF(c.rect).center(), std::min(c.rect.width(), c.rect.height()) / 2.0 - 4.0, s,
                 s == State::Down);
        return true;
    case Look::Segments:
        PaintSegments(p, c, s);
        return true;
    case Look::MouseLabel:
        // Mouse labels and dropdowns share one painter and differ only in the width of the arrow
        // strip.
        PaintChevronField(p, c, s, 25);
        return true;
    case Look::Dropdown:
        PaintChevronField(p, c, s, 20);
        return true;
    case Look::StageChoice:
        PaintStage(p, c, s);
        return true;
    case Look::Value:
        PaintValue(p, c, s);
        return true;
    case Look::Badge:
        PaintBadge(p, c);
        return true;
    case Look::KeyDisplay:
        PaintKeyDisplay(p, c, s);
        return true;
    case Look::MenuEntry:
        PaintMenuEntry(p, c, s);
        return true;
    // These looks belong to particular windows' own painters; the main window's PaintPull draws
    // SidePull, for instance. Nothing has been drawn when false is returned.
    case Look::SidePull:
    case Look::DpiRow:
    case Look::Emblem:
    case Look::Link:
        return false;
    }
    // The switch has no default, so a compiler that checks enum switches can point out a look
    // added without a case. A value outside the enumerators ends here and counts as not drawn.
    return false;
}

} // namespace skingen
