/*
 * Describes the main window as data and supplies the painters for its backdrop and its side
 * handle. One table, Slots, says on which side and in which row each mouse button's label sits.
 * Backdrop uses it to draw the leader lines and number badges, and MainWindowSkin uses it to place
 * the label controls; both go through LabelRect, so picture and controls stay in step. Building
 * the window draws nothing: Shape, Backdrop and PaintPull are stored as callbacks and run when the
 * window is rendered.
 */
#include "mousepicture.h"
#include "paint.h"
#include "skinmodel.h"

#include <QRadialGradient>

// The main window: the mouse with a label beside each of its ten buttons,
// the profile and group row, the mapping and window buttons, and the handle
// that slides the settings panel out.

namespace skingen {

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 480;
// The left columns stay clear of the body: the settings panel docks there.
constexpr int kBodyLeft = 7;
constexpr int kTitle = 40;
// The x is the middle of the body, not of the window: (7 + 760) / 2 = 383.5. It has to follow if
// kWidth or kBodyLeft changes.
constexpr QPointF kMouseTop(383.5, 96);

const QString kMain = QStringLiteral("STRING_MAIN");

// The path starts at kBodyLeft, which leaves the first 7 columns of the window outside the
// outline.
QPainterPath Shape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(kBodyLeft, 0, kWidth - kBodyLeft, kHeight), 12, 12);
    return path;
}

// Keys match control numbers here too, so Centred(3) belongs to control 3.
Caption Centred(int key, int cell = 14)
{
    return {kMain, key, cell, false, CaptionLayout::Centred, 0, {}};
}

Caption Heading(int key)
{
    return {kMain, key, 14, true, CaptionLayout::Left, 0, {}};
}

// One row of the label table. A pair of column and row must not occur twice, or two labels would
// share a rect.
struct LabelSlot
{
    // Counts from 1 as printed on the badge; code that indexes dots or numbers controls subtracts
    // 1.
    int button; // 1..10
    bool left;  // column
    int row;    // 0..4
    QString tip;
};

// Which button's label sits where: ordered so that no two leader lines cross.
const std::array<LabelSlot, 10>& Slots()
{
    // Five slots on either side, with each row from 0 to 4 used once per side. Built on the first
    // call and shared from then on, so the returned reference stays valid.
    static const std::array<LabelSlot, 10> table = {{
        {1, true, 0, QStringLiteral("Button 1: left button")},
        {2, false, 0, QStringLiteral("Button 2: right button")},
        {3, false, 2, QStringLiteral("Button 3: wheel click")},
        {4, true, 4, QStringLiteral("Button 4: rear side button")},
        {5, true, 3, QStringLiteral("Button 5: front side button")},
        {6, false, 4, QStringLiteral("Button 6: upper button behind the wheel")},
        {7, true, 2, QStringLiteral("Button 7: lower button behind the wheel")},
        {8, true, 1, QStringLiteral("Button 8: thumb button")},
        {9, false, 1, QStringLiteral("Button 9: wheel up")},
        {10, false, 3, QStringLiteral("Button 10: wheel down")},
    }};
    return table;
}

constexpr int kLabelWidth = 172;
constexpr int kLabelHeight = 24;
constexpr int kLeftLabelX = 50;
// Works out as 760 - 15 - 26 - 172 = 547. The 15 is the right margin and the 26 leaves room for
// the number badge beyond the label.
constexpr int kRightLabelX = kWidth - 15 - 26 - kLabelWidth;

QRect LabelRect(const LabelSlot& s)
{
    // Rows are 60 apart, at 106, 166, 226, 286 and 346. The last label ends at 370, well above the
    // separator at 424.
    const int y = 106 + s.row * 60;
    return {s.left ? kLeftLabelX : kRightLabelX, y, kLabelWidth, kLabelHeight};
}

// Draws a mouse button's number in a circle of radius 10; the text box is the 20 by 20 square
// around it, so one and two digits are both centred.
void PaintBadge(QPainter& p, const QPointF& centre, int number)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Colour::kAccent, 1.2));
    p.setBrush(QColor(0x1A, 0x0E, 0x24));
    p.drawEllipse(centre, 10, 10);
    p.restore();
    PaintText(p, QRectF(centre.x() - 10, centre.y() - 10, 20, 20), QString::number(number),
              BakedFont(10, true), Colour::kText, Qt::AlignCenter);
}

// Draws from the label's inner edge 16 units straight out, then at an angle to the dot. For a left
// label in row 0 that is (222, 117.5) to (237, 117.5) and on to the dot; the right column mirrors
// it.
void PaintLeader(QPainter& p, const QRect& label, bool left, const QPointF& dot)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal y = label.center().y() + 0.5;
    const QPointF start(left ? label.right() + 1 : label.left(), y);
    const QPointF elbow(left ? label.right() + 16 : label.left() - 16, y);
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(elbow);
    path.lineTo(dot);
    // The same path is stroked twice, wide and faint, then thin and bright, which gives a soft
    // glow. drawPath also fills with the current brush, so the painter must arrive without one or
    // the bend would show as a filled triangle.
    p.setPen(QPen(QColor(0xB7, 0x22, 0x86, 50), 3));
    p.drawPath(path);
    p.setPen(QPen(QColor(0xE0, 0x9A, 0xD0, 190), 1));
    p.drawPath(path);
    // Where the line meets the mouse: a small lit dot.
    QRadialGradient halo(dot, 6);
    halo.setColorAt(0, QColor(0xF0, 0x50, 0xC0, 170));
    halo.setColorAt(1, QColor(0xF0, 0x50, 0xC0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(dot, 6, 6);
    p.setBrush(QColor(0xFF, 0xE0, 0xF4));
    p.setPen(QPen(Colour::kAccent, 1));
    p.drawEllipse(dot, 2.5, 2.5);
    p.restore();
}

// The order matters: the stage lies under the mouse, and the leaders come after PaintMouse because
// they need its dots and end on top of the picture.
void Backdrop(QPainter& p)
{
    const QPainterPath shape = Shape();
    PaintBody(p, shape, QRect(0, 0, kWidth, kHeight));
    PaintTitleBand(p, shape, kTitle);
    PaintLogo(p, QRectF(20, 10, 20, 20));

    // The stage the mouse stands on.
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        // The glow reaches 230 units from its centre, more than the height allows.
        QRadialGradient stage(QPointF(kMouseTop.x(), 260), 230);
        stage.setColorAt(0.0, QColor(0x4F, 0x18, 0x80, 95));
        stage.setColorAt(0.6, QColor(0x4F, 0x18, 0x80, 25));
        stage.setColorAt(1.0, QColor(0x4F, 0x18, 0x80, 0));
        // The fill stops at the rows 87 and 422, so the glow is cut off between the two separators
        // instead of running into the rows above and below.
        p.fillRect(QRect(kBodyLeft, 87, kWidth - kBodyLeft, 336), stage);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xB7, 0x22, 0x86, 45), 1));
        p.drawEllipse(QPointF(kMouseTop.x(), 384), 150, 26);
        p.setPen(QPen(QColor(0xB7, 0x22, 0x86, 25), 1));
        p.drawEllipse(QPointF(kMouseTop.x(), 384), 190, 34);
        // Also brings back the painter's earlier brush and pen, which PaintLeader relies on.
        p.restore();
    }

    PaintSeparator(p, 20, kWidth - 12, 86);
    PaintSeparator(p, 20, kWidth - 12, 424);

    // The dots are indexed by button number less one, so their order must match the numbers in
    // Slots, not the rows on screen.
    const std::array<QPointF, 10> dots = PaintMouse(p, kMouseTop);
    for (const LabelSlot& s : Slots()) {
        const QRect label = LabelRect(s);
        PaintLeader(p, label, s.left, dots[std::size_t(s.button - 1)]);
        // QRect::right() is the last column inside the rect, hence 17 on the right against 16 on
        // the left. Both centres end up 16 beyond the label's edge: 34 on the left and 735 on the
        // right, where the circle ends at the 745 margin.
        const QPointF badge(s.left ? label.left() - 16 : label.right() + 17, label.center().y() + 0.5);
        PaintBadge(p, badge, s.button);
    }
}

// The handle at the body's left edge; its second looks point back in.
bool PaintPull(QPainter& p, const Control& c, State s, bool alternate)
{
    // Other looks are refused untouched, so the caller can go on to the shared painters.
    if (c.look != Look::SidePull)
        return false;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(c.rect);
    QPainterPath tab;
    // The left side is straight and flush with the body's edge; the right side slopes in and has
    // rounded corners, so the handle seems to grow out of the edge.
    tab.moveTo(r.left(), r.top());
    tab.lineTo(r.right() - 4, r.top() + 6);
    tab.quadTo(r.right() + 1, r.top() + 7, r.right() + 1, r.top() + 12);
    tab.lineTo(r.right() + 1, r.bottom() - 11);
    tab.quadTo(r.right() + 1, r.bottom() - 6, r.right() - 4, r.bottom() - 5);
    tab.lineTo(r.left(), r.bottom() + 1);
    tab.closeSubpath();
    QLinearGradient g(r.left(), 0, r.right(), 0);
    QColor edge = Colour::kSurfaceBorder;
    // Every state sets both ends of the gradient; the border keeps the default from above only in
    // Normal.
    switch (s) {
    case State::Normal:
        g.setColorAt(0, QColor(0x2E, 0x2E, 0x38));
        g.setColorAt(1, QColor(0x20, 0x20, 0x28));
        break;
    case State::Over:
        g.setColorAt(0, QColor(0x6A, 0x22, 0x9E));
        g.setColorAt(1, QColor(0x3A, 0x14, 0x58));
        edge = Colour::kAccentBright;
        break;
    case State::Down:
        g.setColorAt(0, QColor(0x3A, 0x10, 0x5F));
        g.setColorAt(1, QColor(0x4F, 0x18, 0x80));
        edge = Colour::kAccent;
        break;
    case State::Disabled:
        g.setColorAt(0, Colour::kDisabledFill);
        g.setColorAt(1, Colour::kDisabledFill);
        edge = Colour::kDisabledBorder;
        break;
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    p.drawPath(tab);
    // Grip lines, then the chevron that says which way the panel will go.
    p.setPen(QPen(s == State::Normal ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 90), 1));
    // Draws two groups of three lines, 4 units apart, one near the top and one near the bottom.
    // For a handle 96 high this leaves the middle free for the chevron.
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + 20 + i * 4 + 0.5;
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
        const qreal y2 = r.bottom() - 28 + i * 4 + 0.5;
        p.drawLine(QPointF(r.left() + 4, y2), QPointF(r.right() - 4, y2));
    }
    p.restore();
    const QRectF box(r.left() + 2, r.center().y() - 5, 10, 10);
    // The alternate pictures differ from the first set only in this arrow.
    PaintIcon(p, alternate ? Icon::ChevronRight : Icon::ChevronLeft, box, GlyphColour(s));
    return true;
}

} // namespace

SkinWindow MainWindowSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_main");
    w.size = QSize(kWidth, kHeight);
    PictureSet set;
    set.section = QStringLiteral("Screen");
    set.prefix = QStringLiteral("main");
    // Asks for a second set of pictures, the one in which PaintPull gets alternate as true and
    // turns its arrow round.
    set.alternate = true;
    w.sets.push_back(set);
    w.shape = Shape;
    w.backdrop = [](QPainter& p, int) { Backdrop(p); };
    w.custom = PaintPull;

    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    auto add = [&pos](Control c) { pos.controls.push_back(std::move(c)); };
    // The right margin, 745. Controls on the right are placed back from it, so they follow a
    // change of kWidth; the title buttons step by 30, at 717, 687 and 657.
    const int right = kWidth - 15;
    add({1,
         QStringLiteral("Close"),
         {right - 28, 9, 28, 22},
         Look::TitleIcon,
         QStringLiteral("Close"),
         false,
         Icon::Close});
    add({2,
         QStringLiteral("Help"),
         {right - 88, 9, 28, 22},
         Look::TitleIcon,
         QStringLiteral("Help"),
         false,
         Icon::Help});
    add({3,
         QStringLiteral("OK"),
         {right - 218, 436, 68, 26},
         Look::Button,
         QStringLiteral("OK"),
         false,
         Icon::None,
         Centred(3)});
    add({4,
         QStringLiteral("Cancel"),
         {right - 144, 436, 68, 26},
         Look::Button,
         QStringLiteral("Cancel"),
         false,
         Icon::None,
         Centred(4)});
    add({5,
         QStringLiteral("Apply"),
         {right - 68, 436, 68, 26},
         Look::Primary,
         QStringLiteral("Apply"),
         false,
         Icon::None,
         Centred(5)});
    add({6,
         QStringLiteral("LoadMapping"),
         {98, 436, 76, 26},
         Look::Button,
         QStringLiteral("Import mapping"),
         false,
         Icon::None,
         Centred(6)});
    add({7,
         QStringLiteral("SaveMapping"),
         {178, 436, 76, 26},
         Look::Button,
         QStringLiteral("Export mapping"),
         false,
         Icon::None,
         Centred(7)});
    {
        Control reset{
            8, QStringLiteral("Reset"), {266, 436, 96, 26}, Look::Danger, QStringLiteral("Reset group")};
        // The area is 22 high in a button of 26, which keeps the caption off the four rows that
        // PaintDanger uses for its bar.
        reset.caption = {kMain, 8, 14, false, CaptionLayout::Area, 0, QRect(0, 0, 96, 22)};
        add(reset);
    }
    {
        Control profile{
            9, QStringLiteral("Profile"), {92, 52, 196, 24}, Look::Dropdown, QStringLiteral("Profile")};
        // The program lays the name out from 4 to width - 20; "Default" stands
        // for any name here.
        profile.caption = {{}, 0, 14, false, CaptionLayout::Area, 2, QRect(4, 0, 196 - 24, 24), true};
        profile.text = QStringLiteral("Default");
        add(profile);
    }
    // Groups take the numbers 10 to 14. They start at 509 and step by 48, so the fifth is at 701
    // and ends at 701 + 44 = 745, on the right margin.
    for (int k = 0; k < 5; ++k) {
        add({10 + k,
             QStringLiteral("Group%1").arg(k + 1),
             {right - 236 + k * 48, 52, 44, 24},
             Look::Button,
             QStringLiteral("Group %1").arg(k + 1),
             false,
             Icon::None,
             Centred(10 + k)});
    }
    // Centred in the window's height: 192 + 48 = 240. It covers 7 to 22 across and so stays clear
    // of the left badges, whose circles start at 24.
    add({15,
         QStringLiteral("Panel"),
         {kBodyLeft, 192, 15, 96},
         Look::SidePull,
         QStringLiteral("Settings panel")});
    add({16,
         QStringLiteral("Title"),
         {44, 9, 220, 22},
         Look::Static,
         QStringLiteral("Title"),
         false,
         Icon::None,
         Heading(16)});
    add({17,
         QStringLiteral("Minimise"),
         {right - 58, 9, 28, 22},
         Look::TitleIcon,
         QStringLiteral("Minimise"),
         false,
         Icon::Minimise});
    add({18,
         QStringLiteral("ProfileCaption"),
         {24, 52, 66, 24},
         Look::Static,
         QStringLiteral("Profile"),
         false,
         Icon::None,
         Heading(18)});
    add({19,
         QStringLiteral("GroupCaption"),
         {right - 296, 52, 58, 24},
         Look::Static,
         QStringLiteral("Group"),
         false,
         Icon::None,
         Heading(19)});
    add({20,
         QStringLiteral("MappingCaption"),
         {24, 437, 72, 24},
         Look::Static,
         QStringLiteral("Mapping"),
         false,
         Icon::None,
         Heading(20)});
    w.positions.push_back(pos);

    // The labels get a section of their own with numbers from 0 to 9, so they do not clash with
    // the numbers 1 to 20 used above.
    PositionSection labels{QStringLiteral("MOUSEBUTTONPOS"), {}};
    for (const LabelSlot& s : Slots()) {
        // Button 1 becomes control 0, while its name keeps the 1. The tip from the table serves as
        // the text.
        Control c{s.button - 1, QStringLiteral("MouseButton%1").arg(s.button), LabelRect(s), Look::MouseLabel,
                  s.tip};
        labels.controls.push_back(c);
    }
    // Puts the labels in number order whatever order the table is written in, so its rows may be
    // rearranged freely.
    std::sort(labels.controls.begin(), labels.controls.end(),
              [](const Control& a, const Control& b) { return a.number < b.number; });
    w.positions.push_back(labels);
    return w;
}

} // namespace skingen
