/*
 * Holds the shared painting vocabulary of the skin: fonts, window body and title band, logo,
 * wells, separators, headings, button surfaces and icons. The painting functions bracket their
 * changes with save and restore, so a caller's pen, brush, clip and hints survive a call. Fonts
 * come in two kinds, one sized by cell height through a measured ratio and one sized directly in
 * em pixels. PaintBody fills its whole bounds and therefore comes before anything else on the same
 * area, such as PaintTitleBand.
 */
#include "paint.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace skingen {

namespace {

const QString& Family()
{
    static const QString family = QStringLiteral("Open Sans");
    return family;
}

// Em pixels per cell pixel, measured as the skin engine measures it.
double EmPerCell(bool bold)
{
    // Holds at most two ratios, one per weight, because the metrics of regular and bold can differ
    // and measuring them for every font would be wasted work.
    static QHash<bool, double> cache;
    if (auto it = cache.constFind(bold); it != cache.constEnd())
        return *it;
    QFont probe(Family());
    if (bold)
        probe.setWeight(QFont::Bold);
    // A large probe keeps rounding in the metrics small against the result. If ascent plus descent
    // came to 272, the ratio would be 200 / 272, about 0.735.
    probe.setPixelSize(200);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    // A font that reports no height gives 1.0, which avoids a division by zero and treats the cell
    // height as the em size.
    const double ratio = cell > 0 ? 200.0 / cell : 1.0;
    cache.insert(bold, ratio);
    return ratio;
}

QPen Stroke(const QColor& c, qreal w = 1.5)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

// cellHeight is meant to hold ascent plus descent, so it is scaled down to the em size Qt expects.
// With a ratio of 0.735, a cell of 14 gives 10.29 and so a font of 10 px. The lower bound of 1 is
// there because Qt does not accept a pixel size of zero or less.
QFont CaptionFont(int cellHeight, bool bold)
{
    QFont font(Family());
    font.setStyleHint(QFont::SansSerif);
    if (bold)
        font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, int(std::lround(cellHeight * EmPerCell(bold)))));
    return font;
}

// Here pixelSize is the em size itself, without the ratio CaptionFont applies, so the same number
// usually gives larger text than it does there. A letter spacing of 100 percent means unchanged.
// Hinting is turned off so glyph shapes and advances are not bent to the pixel grid.
QFont BakedFont(int pixelSize, bool bold, int letterSpacingPercent)
{
    QFont font(Family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    if (letterSpacingPercent != 100)
        font.setLetterSpacing(QFont::PercentageSpacing, letterSpacingPercent);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PaintText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour,
               int flags)
{
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void PaintBody(QPainter& p, const QPainterPath& shape, const QRect& bounds)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Everything outside the shape is cut away by the mask; keep it the frame
    // colour so the edge pixels the mask keeps look like frame.
    p.fillRect(bounds, Colour::kFrame);
    QLinearGradient body(0, bounds.top(), 0, bounds.bottom());
    body.setColorAt(0.0, Colour::kBodyTop);
    body.setColorAt(1.0, Colour::kBodyBottom);
    // The clip is set after the first fill. Set earlier, it would leave the pixels outside the
    // shape with whatever the image held before.
    p.setClipPath(shape);
    p.fillRect(bounds, body);

    // A faint diagonal texture, the way machined plastic catches light.
    p.setPen(QPen(QColor(255, 255, 255, 5), 1));
    // Each line rises at 45 degrees, moving right by the height of the bounds. Starting one height
    // left of the area lets the pattern reach the top-left corner: with a height of 200 and left
    // at 0, the first line starts at x = -200 and meets the top at x = 0.
    for (int x = bounds.left() - bounds.height(); x < bounds.right(); x += 6)
        p.drawLine(QPointF(x + 0.5, bounds.bottom()), QPointF(x + bounds.height() + 0.5, bounds.top()));

    // A soft glow from the top-left corner keeps large areas from looking flat.
    QRadialGradient glow(bounds.left() + bounds.width() * 0.3, bounds.top(), bounds.width() * 0.7);
    // The centre lies at 30 percent of the width and the radius is 70 percent, so along the top
    // the glow runs out exactly at the right edge. For a width of 400 that is 120 + 280.
    glow.setColorAt(0.0, QColor(0x4F, 0x18, 0x80, 34));
    glow.setColorAt(1.0, QColor(0x4F, 0x18, 0x80, 0));
    p.fillRect(bounds, glow);
    // The clip has to go before the outline is drawn, or the outer half of the pen would be cut
    // off along the shape.
    p.setClipping(false);

    // Frame: dark outer line, light inner line.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour::kFrame, 1));
    p.drawPath(shape);
    p.restore();
}

// The band is clipped to the shape, so it follows rounded corners. It touches height + 1 rows:
// with a height of 30 and the top at 0, the accent takes rows 28 and 29 and a dark line lies on
// row 30.
void PaintTitleBand(QPainter& p, const QPainterPath& shape, int height)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF b = shape.boundingRect();
    p.setClipPath(shape);
    QLinearGradient band(0, b.top(), 0, b.top() + height);
    band.setColorAt(0.0, Colour::kTitleTop);
    band.setColorAt(1.0, Colour::kTitleBottom);
    p.fillRect(QRectF(b.left(), b.top(), b.width(), height), band);
    // Accent line: bright at the left, fading to the right.
    QLinearGradient line(b.left(), 0, b.right(), 0);
    line.setColorAt(0.0, Colour::kAccent);
    line.setColorAt(0.35, Colour::kAccentDeep);
    line.setColorAt(1.0, QColor(0x4F, 0x18, 0x80, 40));
    p.fillRect(QRectF(b.left(), b.top() + height - 2, b.width(), 2), line);
    p.fillRect(QRectF(b.left(), b.top() + height, b.width(), 1), QColor(0, 0, 0, 120));
    p.setClipping(false);
    // The band has painted over the inner half of the frame line, so the outline is drawn once
    // more, again without the clip.
    p.setPen(QPen(Colour::kFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

// All points are fractions of r, so the mark scales with it. A glow of zero or less leaves out the
// halo and also picks a duller fill and a fainter inner chevron. The halo paints outside r, so the
// caller needs free space around it.
void PaintLogo(QPainter& p, const QRectF& r, qreal glow)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = r.width();
    const qreal h = r.height();
    const QPointF o = r.topLeft();
    // Two interlocking chevrons pointing up: the mark of the product line.
    QPainterPath outer;
    outer.moveTo(o + QPointF(w * 0.5, 0));
    outer.lineTo(o + QPointF(w, h * 0.42));
    outer.lineTo(o + QPointF(w * 0.78, h));
    outer.lineTo(o + QPointF(w * 0.5, h * 0.62));
    outer.lineTo(o + QPointF(w * 0.22, h));
    outer.lineTo(o + QPointF(0, h * 0.42));
    outer.closeSubpath();
    if (glow > 0) {
        QRadialGradient g(r.center(), w * 1.2);
        // A glow of 0.8 gives an alpha of 112. The product has to stay within 255, which limits
        // glow to about 1.8.
        g.setColorAt(0, QColor(0xD8, 0x3C, 0xA6, int(140 * glow)));
        g.setColorAt(1, QColor(0xD8, 0x3C, 0xA6, 0));
        // The fill area reaches 1.5 widths from the centre while the gradient ends at 1.2, so for
        // a square r the halo fades out before the area's edge and shows no box.
        p.fillRect(r.adjusted(-w, -h, w, h), g);
    }
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0.0, glow > 0 ? Colour::kAccentBright : Colour::kAccent);
    fill.setColorAt(1.0, Colour::kAccentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(outer);
    QPainterPath inner;
    inner.moveTo(o + QPointF(w * 0.5, h * 0.22));
    inner.lineTo(o + QPointF(w * 0.76, h * 0.46));
    inner.lineTo(o + QPointF(w * 0.5, h * 0.40));
    inner.lineTo(o + QPointF(w * 0.24, h * 0.46));
    inner.closeSubpath();
    p.setBrush(QColor(255, 255, 255, glow > 0 ? 230 : 170));
    p.drawPath(inner);
    p.restore();
}

// `inner` is the area the program paints; the edge lies entirely outside it and needs two free
// pixels on every side. Antialiasing is off so that the lines fall on whole pixels.
void PaintWellFrame(QPainter& p, const QRect& inner)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The program paints the inside; the picture gives it a sunken edge.
    p.fillRect(inner, Colour::kWell);
    p.setPen(QColor(0, 0, 0, 200));
    // A one-pixel drawRect covers one pixel more than its width and height, hence the uneven
    // adjustments. For an inner area spanning x 10 to 109, this ring falls on 9 and 110, and the
    // next one on 8 and 111.
    p.drawRect(inner.adjusted(-1, -1, 0, 0));
    p.setPen(Colour::kSurfaceBorder);
    p.drawRect(inner.adjusted(-2, -2, 1, 1));
    p.setPen(QColor(0x4F, 0x18, 0x80, 110));
    // Tints the bottom row of the outer ring, except for its two corner pixels.
    p.drawLine(inner.left() - 1, inner.bottom() + 2, inner.right() + 1, inner.bottom() + 2);
    p.restore();
}

// Takes up two rows, a light one at y and a dark one at y + 1, which together read as a groove. x2
// itself is not painted. The light row fades over 15 percent at each end, or 30 px for a length of
// 200.
void PaintSeparator(QPainter& p, int x1, int x2, int y)
{
    p.save();
    QLinearGradient g(x1, 0, x2, 0);
    g.setColorAt(0.0, QColor(255, 255, 255, 0));
    g.setColorAt(0.15, QColor(255, 255, 255, 28));
    g.setColorAt(0.85, QColor(255, 255, 255, 28));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(QRect(x1, y, x2 - x1, 1), g);
    p.fillRect(QRect(x1, y + 1, x2 - x1, 1), QColor(0, 0, 0, 90));
    p.restore();
}

void PaintHeading(QPainter& p, const QPoint& baselineLeft, const QString& text)
{
    p.save();
    // The bar covers nine rows and ends on the baseline row. The text starts 7 px to the right,
    // leaving 5 px after the 2 px bar.
    p.fillRect(QRect(baselineLeft.x(), baselineLeft.y() - 8, 2, 9), Colour::kAccent);
    p.setFont(BakedFont(9, true, 112));
    p.setPen(Colour::kTextDim);
    p.drawText(QPoint(baselineLeft.x() + 7, baselineLeft.y()), text);
    p.restore();
}

// State picks fill and border, and `primary` swaps in the accent fills, except for Disabled, which
// looks the same either way. The fill and border go first, then the edge line and the hover glow
// on top of them.
void PaintSurface(QPainter& p, const QRectF& r, State s, qreal radius, bool primary)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel of inset puts the centre of the one-pixel border on pixel centres when r has
    // whole coordinates, which keeps the straight edges sharp.
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    QColor border;
    switch (s) {
    case State::Normal:
        if (primary) {
            fill.setColorAt(0, QColor(0x86, 0x24, 0x9E));
            fill.setColorAt(1, QColor(0x55, 0x19, 0x86));
            border = Colour::kAccent;
        } else {
            fill.setColorAt(0, Colour::kSurfaceTop);
            fill.setColorAt(1, Colour::kSurfaceBottom);
            border = Colour::kSurfaceBorder;
        }
        break;
    case State::Over:
        if (primary) {
            fill.setColorAt(0, QColor(0xB0, 0x34, 0xC4));
            fill.setColorAt(1, QColor(0x6E, 0x20, 0xA4));
        } else {
            fill.setColorAt(0, Colour::kHoverTop);
            fill.setColorAt(1, Colour::kHoverBottom);
        }
        border = Colour::kAccentBright;
        break;
    case State::Down:
        // For a primary button the pressed gradient is dark at the top and lighter below, the
        // reverse of its normal look, so the surface seems to sink.
        fill.setColorAt(0, primary ? QColor(0x33, 0x0C, 0x55) : Colour::kDownTop);
        fill.setColorAt(1, primary ? QColor(0x4F, 0x18, 0x80) : Colour::kDownBottom);
        border = Colour::kAccent;
        break;
    case State::Disabled:
        fill.setColorAt(0, Colour::kDisabledFill);
        fill.setColorAt(1, Colour::kDisabledFill);
        border = Colour::kDisabledBorder;
        break;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);

    // Light from above on raised looks, shade from above on the pressed one.
    p.setBrush(Qt::NoBrush);
    // The edge line stops one radius short of both sides so that it stays clear of the corner
    // arcs. Disabled gets no line and looks flat.
    if (s == State::Normal || s == State::Over) {
        p.setPen(QPen(QColor(255, 255, 255, s == State::Over ? 46 : 26), 1));
        p.drawLine(QPointF(box.left() + radius, box.top() + 1), QPointF(box.right() - radius, box.top() + 1));
    } else if (s == State::Down) {
        p.setPen(QPen(QColor(0, 0, 0, 110), 1));
        p.drawLine(QPointF(box.left() + radius, box.top() + 1), QPointF(box.right() - radius, box.top() + 1));
    }
    if (s == State::Over) {
        // A soft inner glow along the bottom edge.
        QLinearGradient glow(0, r.bottom() - r.height() * 0.5, 0, r.bottom());
        glow.setColorAt(0, QColor(0xD8, 0x3C, 0xA6, 0));
        glow.setColorAt(1, QColor(0xD8, 0x3C, 0xA6, 60));
        // The clip lies one pixel inside the box, with its radius reduced to match, so the glow
        // does not tint the border. Above the middle the gradient is transparent, so filling the
        // whole clip colours just the lower half.
        QPainterPath clip;
        clip.addRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        p.fillPath(clip, glow);
    }
    p.restore();
}

// accentOnHover matters for Over alone. The switch has no default, so the last return serves a
// value outside the four states and treats it as Normal.
QColor GlyphColour(State s, bool accentOnHover)
{
    switch (s) {
    case State::Normal:
        return Colour::kGlyph;
    case State::Over:
        return accentOnHover ? QColor(0xF2, 0x8C, 0xD6) : QColor(255, 255, 255);
    case State::Down:
        return QColor(255, 255, 255);
    case State::Disabled:
        return Colour::kGlyphDisabled;
    }
    return Colour::kGlyph;
}

void PaintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour)
{
    // Leaves before the save, so the painter's state stack stays balanced.
    if (icon == Icon::None)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = box.center();
    const qreal s = std::min(box.width(), box.height());
    // Icons are described in units of half the shorter side, measured from the centre of the box,
    // with y pointing down. In a 7 by 7 box h is 3.5, so the chevron's tip at 0.3 lies about 1 px
    // right of the centre. A box that is not square centres the icon without stretching it.
    const qreal h = s / 2;
    p.setPen(Stroke(colour, s >= 12 ? 1.5 : 1.2));
    p.setBrush(Qt::NoBrush);
    auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2) {
        p.drawLine(QPointF(c.x() + x1 * h, c.y() + y1 * h), QPointF(c.x() + x2 * h, c.y() + y2 * h));
    };
    // A filled shape uses `colour` directly and ignores pen and brush. The others use the
    // painter's current ones, so the brush has to be empty here, or an open line such as a chevron
    // would be filled in.
    auto poly = [&](std::initializer_list<QPointF> pts, bool closed = false, bool filled = false) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : pts) {
            const QPointF q(c.x() + pt.x() * h, c.y() + pt.y() * h);
            if (first)
                path.moveTo(q);
            else
                path.lineTo(q);
            first = false;
        }
        if (closed)
            path.closeSubpath();
        if (filled)
            p.fillPath(path, colour);
        else
            p.drawPath(path);
    };
    // Position and size are in icon units, but radius is in pixels and does not grow with the box.
    // The current brush fills the rectangle, which Copy and Paste make use of.
    auto rect = [&](qreal x, qreal y, qreal w, qreal hh, qreal radius = 1.0) {
        p.drawRoundedRect(QRectF(c.x() + x * h, c.y() + y * h, w * h, hh * h), radius, radius);
    };

    switch (icon) {
    case Icon::None:
        break;
    case Icon::Close:
    case Icon::Cross:
        line(-0.55, -0.55, 0.55, 0.55);
        line(0.55, -0.55, -0.55, 0.55);
        break;
    case Icon::Minimise:
        line(-0.6, 0.45, 0.6, 0.45);
        break;
    case Icon::Help: {
        // The question mark is a real glyph, sized at 95 percent of the shorter side: 15 px in a
        // 16 px box.
        QFont f = BakedFont(int(s * 0.95), true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Icon::ChevronRight:
        poly({{-0.25, -0.55}, {0.3, 0}, {-0.25, 0.55}});
        break;
    case Icon::ChevronLeft:
        poly({{0.25, -0.55}, {-0.3, 0}, {0.25, 0.55}});
        break;
    case Icon::ChevronDown:
        poly({{-0.5, -0.2}, {0, 0.3}, {0.5, -0.2}});
        break;
    case Icon::ArrowUp:
        poly({{0, -0.6}, {0.55, 0.15}, {-0.55, 0.15}}, true, true);
        // The shaft starts at 0.1, inside the head whose base is at 0.15, so no gap opens between
        // them. ArrowDown mirrors this.
        line(0, 0.1, 0, 0.6);
        break;
    case Icon::ArrowDown:
        poly({{0, 0.6}, {0.55, -0.15}, {-0.55, -0.15}}, true, true);
        line(0, -0.1, 0, -0.6);
        break;
    case Icon::Trash:
        line(-0.65, -0.5, 0.65, -0.5);
        rect(-0.25, -0.8, 0.5, 0.3, 0.5);
        // The bin is left open at the top, where the lid line closes it; the handle above ends
        // exactly on that line at -0.5.
        poly({{-0.5, -0.4}, {-0.4, 0.75}, {0.4, 0.75}, {0.5, -0.4}});
        line(-0.15, -0.2, -0.12, 0.5);
        line(0.15, -0.2, 0.12, 0.5);
        break;
    case Icon::Copy:
        rect(-0.7, -0.7, 0.95, 1.1);
        // The front sheet gets a fill so that it covers the corner of the back one. The fill
        // colour is fixed and does not follow the state of the surface below. The brush is emptied
        // again afterwards.
        p.setBrush(Colour::kSurfaceBottom);
        rect(-0.25, -0.35, 0.95, 1.1);
        p.setBrush(Qt::NoBrush);
        break;
    case Icon::Paste:
        rect(-0.6, -0.6, 1.2, 1.4);
        p.setBrush(colour);
        rect(-0.3, -0.8, 0.6, 0.3, 0.5);
        p.setBrush(Qt::NoBrush);
        line(-0.3, 0.0, 0.3, 0.0);
        line(-0.3, 0.35, 0.3, 0.35);
        break;
    case Icon::Key:
        rect(-0.8, -0.55, 1.6, 1.1, 2.0);
        line(-0.4, 0.15, 0.4, 0.15);
        break;
    case Icon::CheckAll:
        // The same square as in CheckNone, so the two icons line up when shown side by side.
        rect(-0.7, -0.7, 1.4, 1.4);
        poly({{-0.35, 0.0}, {-0.08, 0.3}, {0.4, -0.3}});
        break;
    case Icon::CheckNone:
        rect(-0.7, -0.7, 1.4, 1.4);
        break;
    case Icon::RecordDot:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Half the height of the unit space sets the scale: in a 16 px box the dot has a radius of
        // 4.4 px, and the square of StopSquare has sides of 8 px.
        p.drawEllipse(c, h * 0.55, h * 0.55);
        break;
    case Icon::StopSquare:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(c.x() - h * 0.5, c.y() - h * 0.5, h, h), 1, 1);
        break;
    case Icon::Disk:
    case Icon::DiskPlus:
        poly({{-0.7, -0.7}, {0.45, -0.7}, {0.7, -0.45}, {0.7, 0.7}, {-0.7, 0.7}}, true);
        rect(-0.35, -0.7, 0.65, 0.45, 0.5);
        rect(-0.4, 0.15, 0.8, 0.55, 0.5);
        // DiskPlus is the plain disk with a plus over its lower right corner, centred at (0.55,
        // 0.55). It reaches 0.95, beyond the disk's edge at 0.7, and the slightly thicker pen
        // helps it stand out from the lines below.
        if (icon == Icon::DiskPlus) {
            p.setPen(Stroke(colour, 1.6));
            line(0.55, 0.15, 0.55, 0.95);
            line(0.15, 0.55, 0.95, 0.55);
        }
        break;
    case Icon::Check:
        poly({{-0.6, 0.0}, {-0.15, 0.45}, {0.6, -0.45}});
        break;
    case Icon::Plus:
        line(0, -0.6, 0, 0.6);
        line(-0.6, 0, 0.6, 0);
        break;
    case Icon::Import:
        line(0, -0.75, 0, 0.25);
        poly({{-0.4, -0.15}, {0, 0.25}, {0.4, -0.15}});
        poly({{-0.7, 0.2}, {-0.7, 0.7}, {0.7, 0.7}, {0.7, 0.2}});
        break;
    case Icon::ExternalLink:
        poly({{0.1, -0.7}, {0.7, -0.7}, {0.7, -0.1}});
        line(0.7, -0.7, -0.05, 0.05);
        // The frame stays open at its upper right, between (-0.1, -0.5) and (0.5, 0.1), and the
        // arrow passes through that opening.
        poly({{-0.1, -0.5}, {-0.7, -0.5}, {-0.7, 0.7}, {0.5, 0.7}, {0.5, 0.1}});
        break;
    }
    p.restore();
}

} // namespace skingen
