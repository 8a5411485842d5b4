/*
 * Describes the macro editor as data: its size, outline, painters and a numbered list of controls
 * with their rects, looks and captions. MacroEditorSkin builds and returns this description
 * without drawing; it stores Shape, Backdrop and PaintOwnLooks as callbacks for whoever renders
 * the window. The tool buttons depend on two places agreeing, because the kind stored in a
 * control's param picks both its caption area and the way PaintOwnLooks places its glyph. Rects
 * are in window units, caption areas in units of their own control.
 */
#include "paint.h"
#include "skinmodel.h"

// The macro editor: the event list on the left, editing tools, delay and
// repeat settings on the right, saving along the bottom.

namespace skingen {

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 400;
constexpr int kTitle = 36;

// Captions are looked up in this section by key, and throughout this window the key equals the
// control's number. Renumbering a control means changing both.
const QString kEdit = QStringLiteral("STRING_MACRO_EDIT");

// The body, the title band and the window's outline are all taken from this path, so they share
// the same rounded corners.
QPainterPath Shape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 10, 10);
    return path;
}

Caption Left(int key)
{
    return {kEdit, key, 14, false, CaptionLayout::Left, 0, {}};
}

Caption Small(int key)
{
    return {kEdit, key, 11, false, CaptionLayout::AtIndent, 0, {}};
}

// Tool buttons lay their caption out below an 11-unit strip that holds the
// glyph.
Caption UnderGlyph(int key, const QSize& size)
{
    // The area is measured from the button's own corner. A 52 by 36 button gives (0, 11, 52, 25).
    return {kEdit, key, 14, false, CaptionLayout::Area, 0, QRect(0, 11, size.width(), size.height() - 11)};
}

// Buttons whose caption starts 24 units in, after the glyph.
Caption AfterGlyph(int key, const QSize& size)
{
    // A 106 by 24 button gives (24, 0, 82, 24). PaintOwnLooks draws its divider at the same 24, so
    // the two numbers belong together.
    return {kEdit, key, 14, false, CaptionLayout::Area, 0, QRect(24, 0, size.width() - 24, size.height()),
            true};
}

// Painted from back to front: body, title band, logo, then marks and plate. The heading marks at
// 190 and 270 repeat the y of DelayCaption and RepeatCaption and have to move with them.
void Backdrop(QPainter& p)
{
    const QPainterPath shape = Shape();
    PaintBody(p, shape, QRect(0, 0, kWidth, kHeight));
    PaintTitleBand(p, shape, kTitle);
    PaintLogo(p, QRectF(14, 9, 18, 18));
    // Headings get the accent mark the program's captions lack.
    for (int y : {190, 270})
        p.fillRect(QRect(324, y + 5, 2, 9), Colour::kAccent);
    // The tool area and the settings sit on a slightly raised plate.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.setBrush(QColor(255, 255, 255, 6));
    // The half-unit corners keep the 1-unit outline sharp. The plate spans 180.5 to 340.5 in
    // height and so holds the delay and repeat rows, which run from 190 to 336.
    p.drawRoundedRect(QRectF(318.5, 180.5, 232, 160), 6, 6);
    p.restore();
    PaintSeparator(p, 12, kWidth - 12, 352);
    // This line becomes part of the picture and does not come from the caption section. It fills
    // the 12 units between the separator at 352 and y 340, with the same x and width as the event
    // list above it.
    PaintText(p, QRectF(16, 340, 294, 12), QStringLiteral("Up to 40 key events; pauses are rounded to 50 ms"),
              BakedFont(9), Colour::kTextMuted, Qt::AlignLeft | Qt::AlignVCenter);
}

// Takes over the buttons whose glyph does not sit where the shared button look puts it. It has to
// be asked before PaintGenericLook, which would settle every Look::Button itself. The checks on
// param come first, so 1 and 2 decide whatever the look or icon is.
bool PaintOwnLooks(QPainter& p, const Control& c, State s, bool)
{
    const QSize size = c.rect.size();
    if (c.param == 1) {
        // Glyph above the caption.
        PaintSurface(p, QRectF(c.rect), s, 4.0);
        PaintIcon(p, c.icon, QRectF(c.rect.center().x() - 4.5, c.rect.top() + 4, 9, 9), GlyphColour(s));
        return true;
    }
    if (c.param == 2) {
        // Glyph in the left 24 units.
        PaintSurface(p, QRectF(c.rect), s, 4.0);
        PaintIcon(p, c.icon, QRectF(c.rect.left() + 8, c.rect.top() + (size.height() - 10) / 2.0, 10, 10),
                  GlyphColour(s));
        // The divider stands where the caption area of AfterGlyph begins, and stops 6 short of the
        // top and bottom.
        p.fillRect(QRect(c.rect.left() + 24, c.rect.top() + 6, 1, size.height() - 12),
                   s == State::Normal ? QColor(255, 255, 255, 20) : QColor(0xD8, 0x3C, 0xA6, 80));
        return true;
    }
    // The record dot keeps its red under Over and Down instead of following GlyphColour; only
    // Disabled dims it. Testing the look as well as the icon limits this to buttons.
    if (c.icon == Icon::RecordDot && c.look == Look::Button) {
        PaintSurface(p, QRectF(c.rect), s, 4.0);
        const QColor red = s == State::Disabled ? QColor(0x4A, 0x22, 0x2C) : QColor(0xF0, 0x3C, 0x5A);
        PaintIcon(p, Icon::RecordDot, QRectF(c.rect.right() + 1 - 20, c.rect.center().y() - 4.5, 10, 10),
                  red);
        return true;
    }
    return false;
}

} // namespace

// The order of the controls in the list follows the calls below, not their numbers. Numbers must
// stay unique, since captions are found by them.
SkinWindow MacroEditorSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_macro");
    w.size = QSize(kWidth, kHeight);
    PictureSet set;
    set.section = QStringLiteral("Screen");
    set.prefix = QStringLiteral("macro");
    w.sets.push_back(set);
    w.shape = Shape;
    w.backdrop = [](QPainter& p, int) { Backdrop(p); };
    w.custom = PaintOwnLooks;

    PositionSection pos{QStringLiteral("BUTTON_POS"), {}};
    // Adds to pos through a reference, so pos has to stay alive while the helpers below are in
    // use.
    auto add = [&pos](Control c) { pos.controls.push_back(std::move(c)); };
    // The name doubles as the control's text, and the caption takes the same key as the control.
    auto button = [&](int key, const QString& name, const QRect& r, Look look, Icon icon) {
        add({key, name, r, look, name, false, icon, Left(key)});
    };
    button(1, QStringLiteral("SaveAs"), {16, 362, 92, 26}, Look::Button, Icon::DiskPlus);
    button(2, QStringLiteral("Save"), {114, 362, 80, 26}, Look::Button, Icon::Disk);
    button(3, QStringLiteral("Cancel"), {382, 362, 80, 26}, Look::Button, Icon::Cross);
    button(4, QStringLiteral("OK"), {468, 362, 76, 26}, Look::Primary, Icon::Check);
    add({5,
         QStringLiteral("Title"),
         {36, 7, 200, 22},
         Look::Static,
         QStringLiteral("Macro editor"),
         false,
         Icon::None,
         Left(5)});
    // kind is 1 for a glyph above the caption and 2 for one to its left. Caption and param are set
    // from it together, so the text area and the drawn glyph cannot disagree.
    const auto tool = [&](int key, const QString& name, const QRect& r, Icon icon, int kind) {
        Control c{key, name, r, Look::Button, name, false, icon};
        c.caption = kind == 1 ? UnderGlyph(key, r.size()) : AfterGlyph(key, r.size());
        c.param = kind;
        add(c);
    };
    tool(6, QStringLiteral("SelectAll"), {326, 84, 52, 36}, Icon::CheckAll, 1);
    tool(7, QStringLiteral("SelectNone"), {382, 84, 52, 36}, Icon::CheckNone, 1);
    button(8, QStringLiteral("MoveUp"), {326, 154, 106, 24}, Look::Button, Icon::ArrowUp);
    button(9, QStringLiteral("MoveDown"), {438, 154, 106, 24}, Look::Button, Icon::ArrowDown);
    tool(10, QStringLiteral("Delete"), {326, 124, 106, 24}, Icon::Trash, 2);
    tool(11, QStringLiteral("Copy"), {438, 124, 106, 24}, Icon::Copy, 2);
    tool(12, QStringLiteral("InsertKey"), {438, 84, 52, 36}, Icon::Key, 1);
    // Two units narrower than its neighbours so that the row ends at 544, level with the 106-wide
    // buttons: 438 + 106 and 494 + 50 give the same edge.
    tool(13, QStringLiteral("Paste"), {494, 84, 50, 36}, Icon::Paste, 1);
    button(14, QStringLiteral("Record"), {326, 46, 106, 24}, Look::Button, Icon::RecordDot);
    button(15, QStringLiteral("Stop"), {438, 46, 106, 24}, Look::Button, Icon::StopSquare);
    add({16,
         QStringLiteral("NameCaption"),
         {12, 46, 56, 24},
         Look::Static,
         QStringLiteral("Name"),
         false,
         Icon::None,
         Left(16)});
    add({17,
         QStringLiteral("DelayCaption"),
         {324, 190, 200, 18},
         Look::Static,
         QStringLiteral("Delay"),
         false,
         Icon::None,
         Left(17)});
    add({18,
         QStringLiteral("RepeatCaption"),
         {324, 270, 200, 18},
         Look::Static,
         QStringLiteral("Repeat"),
         false,
         Icon::None,
         Left(18)});
    button(19, QStringLiteral("SetDelay"), {438, 236, 106, 24}, Look::Button, Icon::Check);
    // These labels start 18 units right of the radio buttons' left edge where they share a row,
    // just past the 16-unit ring.
    const auto small = [&](int key, const QRect& r) {
        add({key, QStringLiteral("Label%1").arg(key), r, Look::Static, QStringLiteral("Label"), false,
             Icon::None, Small(key)});
    };
    small(20, {346, 210, 50, 20});
    small(21, {448, 210, 24, 20});
    small(22, {346, 238, 88, 20});
    small(23, {346, 292, 190, 20});
    small(24, {346, 316, 80, 20});
    small(25, {484, 316, 60, 20});
    // Each radio is 16 high and starts 2 below its 20-high label, so their middles meet: 212 + 8
    // and 210 + 10 are both 220.
    const auto radio = [&](int key, const QString& name, const QRect& r) {
        add({key, name, r, Look::Radio, name});
    };
    radio(26, QStringLiteral("CustomDelay"), {328, 212, 16, 16});
    radio(27, QStringLiteral("FixedDelay"), {328, 240, 16, 16});
    add({28, QStringLiteral("RepeatLamp"), {528, 271, 16, 16}, Look::Lamp, QStringLiteral("Repeat")});
    radio(29, QStringLiteral("RepeatWhileHeld"), {328, 294, 16, 16});
    radio(30, QStringLiteral("RepeatCount"), {328, 318, 16, 16});
    add({31,
         QStringLiteral("Close"),
         {kWidth - 36, 7, 26, 22},
         Look::TitleIcon,
         QStringLiteral("Close"),
         false,
         Icon::Close});
    // The frame looks draw nothing in PaintGenericLook; these entries only supply the places of
    // the list and the edit fields.
    add({32, QStringLiteral("Events"), {16, 84, 294, 240}, Look::ListFrame, QStringLiteral("Events")});
    add({33, QStringLiteral("NameField"), {72, 49, 178, 18}, Look::EditFrame, QStringLiteral("Name")});
    // Fits between two labels: the first ends at 396 and the next starts at 448, which leaves 4
    // units on either side of the field.
    add({34, QStringLiteral("DelayField"), {400, 211, 44, 18}, Look::EditFrame, QStringLiteral("Delay")});
    add({35, QStringLiteral("RepeatField"), {430, 315, 48, 18}, Look::EditFrame, QStringLiteral("Repeat")});
    // pos is copied here, so a control added after this line would not reach the window.
    w.positions.push_back(pos);
    return w;
}

} // namespace skingen
