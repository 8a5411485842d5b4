#include "paint.h"
#include "skinmodel.h"
#include "strings.h"

#include "public/dpiresolution.h"

#include <QFontMetrics>

#include <functional>

// The small windows: single-key capture, the context menu, the profile
// drop-down, and the resolution and LED colour pickers. The warning box has
// a file of its own.

namespace skingen {

namespace {

QPainterPath Rounded(const QSize& size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    return path;
}

QPainterPath Square(const QSize& size)
{
    QPainterPath path;
    path.addRect(QRectF(0, 0, size.width(), size.height()));
    return path;
}

// A pop-up without a shape: a plain dark plate with an accent top edge.
void PopupBackdrop(QPainter& p, const QSize& size)
{
    const QRect r(QPoint(0, 0), size);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1A, 0x1A, 0x21));
    g.setColorAt(1, QColor(0x10, 0x10, 0x14));
    p.fillRect(r, g);
    p.setPen(Colour::kFrame);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, Colour::kAccent);
    top.setColorAt(1, Colour::kAccentDeep);
    p.fillRect(QRect(1, 1, size.width() - 2, 2), top);
}

PictureSet OneSet(const QString& prefix, bool mask, QStringList keys = {})
{
    PictureSet set;
    set.section = QStringLiteral("Screen");
    set.prefix = prefix;
    set.mask = mask;
    if (!keys.isEmpty())
        set.keys = keys;
    return set;
}

// A small modal dialog: rounded, the body under a title band; `extra`
// paints what the dialog adds to its backdrop.
SkinWindow TitledDialog(const QString& skinName, QSize size, const QString& prefix,
                        std::function<void(QPainter&)> extra = {})
{
    SkinWindow w;
    w.skinName = skinName;
    w.size = size;
    w.sets.push_back(OneSet(prefix, true));
    w.shape = [size] { return Rounded(size, 10); };
    w.backdrop = [size, extra = std::move(extra)](QPainter& p, int) {
        const QPainterPath shape = Rounded(size, 10);
        PaintBody(p, shape, QRect(QPoint(0, 0), size));
        PaintTitleBand(p, shape, 40);
        if (extra)
            extra(p);
    };
    return w;
}

} // namespace

SkinWindow SingleKeySkin()
{
    SkinWindow w = TitledDialog(QStringLiteral("skin_singleKey"), QSize(300, 150),
                                QStringLiteral("singlekey"), [](QPainter& p) {
                                    PaintText(p, QRectF(16, 110, 110, 26), QStringLiteral("Esc cancels"),
                                              BakedFont(9), Colour::kTextMuted);
                                });
    const QString s = QStringLiteral("STRING_SINGLE_KEY");
    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    pos.controls.push_back({1,
                            QStringLiteral("OK"),
                            {138, 110, 72, 26},
                            Look::Primary,
                            QStringLiteral("OK"),
                            false,
                            Icon::None,
                            {s, 1, 14, false, CaptionLayout::Centred, 0, {}}});
    pos.controls.push_back({2,
                            QStringLiteral("Cancel"),
                            {216, 110, 72, 26},
                            Look::Button,
                            QStringLiteral("Cancel"),
                            false,
                            Icon::None,
                            {s, 2, 14, false, CaptionLayout::Centred, 0, {}}});
    // The key name is set by the program; the longest name stands in for it.
    pos.controls.push_back({3,
                            QStringLiteral("KeyName"),
                            {40, 50, 220, 48},
                            Look::KeyDisplay,
                            QStringLiteral("Right Windows"),
                            false,
                            Icon::None,
                            {{}, 0, 15, false, CaptionLayout::Centred, 0, {}}});
    pos.controls.push_back({4,
                            QStringLiteral("Prompt"),
                            {12, 7, 276, 28},
                            Look::Static,
                            QStringLiteral("Prompt"),
                            false,
                            Icon::None,
                            {s, 4, 17, false, CaptionLayout::Left, 0, {}}});
    w.positions.push_back(pos);
    return w;
}

SkinWindow EditMenuSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_editMenu");
    w.size = QSize(132, 84);
    w.sets.push_back(OneSet(QStringLiteral("editmenu"), false));
    w.shape = [size = w.size] { return Square(size); };
    w.backdrop = [size = w.size](QPainter& p, int) {
        PopupBackdrop(p, size);
        for (int k = 1; k < 3; ++k)
            p.fillRect(QRect(8, 4 + k * 25 - 1, size.width() - 16, 1), QColor(255, 255, 255, 18));
    };
    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    for (int k = 0; k < 3; ++k) {
        // Both modes share the rectangles; measure the longer text of each.
        const int key = k + 1;
        const QString one = StringText(QStringLiteral("STRING_MENUEDIT_DIALOG_1"), key);
        const QString two = StringText(QStringLiteral("STRING_MENUEDIT_DIALOG_2"), key);
        const QFontMetrics m(CaptionFont(14, false));
        const bool first = m.horizontalAdvance(one) >= m.horizontalAdvance(two);
        Control c{key,
                  QStringLiteral("Entry%1").arg(key),
                  {4, 5 + k * 25, 124, 24},
                  Look::MenuEntry,
                  QStringLiteral("Entry %1").arg(key)};
        c.caption = {first ? QStringLiteral("STRING_MENUEDIT_DIALOG_1")
                           : QStringLiteral("STRING_MENUEDIT_DIALOG_2"),
                     key,
                     14,
                     false,
                     CaptionLayout::Left,
                     0,
                     {}};
        pos.controls.push_back(c);
    }
    w.positions.push_back(pos);
    return w;
}

SkinWindow ProfileMenuSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_profile_menu");
    w.size = QSize(304, 232);
    w.sets.push_back(OneSet(QStringLiteral("profilemenu"), false));
    w.shape = [size = w.size] { return Square(size); };
    w.backdrop = [size = w.size](QPainter& p, int) { PopupBackdrop(p, size); };
    const QString s = QStringLiteral("STRING_PROFILE_MENU");
    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    pos.controls.push_back({1,
                            QStringLiteral("New"),
                            {8, 198, 94, 26},
                            Look::Button,
                            QStringLiteral("New profile"),
                            false,
                            Icon::Plus,
                            {s, 1, 14, false, CaptionLayout::Left, 0, {}}});
    pos.controls.push_back({2,
                            QStringLiteral("Import"),
                            {105, 198, 94, 26},
                            Look::Button,
                            QStringLiteral("Import a profile"),
                            false,
                            Icon::Import,
                            {s, 2, 14, false, CaptionLayout::Left, 0, {}}});
    pos.controls.push_back(
        {3, QStringLiteral("Profiles"), {10, 12, 284, 176}, Look::ListFrame, QStringLiteral("Profiles")});
    pos.controls.push_back({4,
                            QStringLiteral("Programs"),
                            {202, 198, 94, 26},
                            Look::Button,
                            QStringLiteral("Programs that switch to the selected profile"),
                            false,
                            Icon::ChevronRight,
                            {s, 3, 14, false, CaptionLayout::Left, 0, {}}});
    w.positions.push_back(pos);
    return w;
}

SkinWindow ProgramsSkin()
{
    SkinWindow w = TitledDialog(QStringLiteral("skin_programs"), QSize(440, 262), QStringLiteral("programs"));
    const QString s = QStringLiteral("STRING_PROGRAMS");
    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    pos.controls.push_back({1,
                            QStringLiteral("Add"),
                            {12, 224, 90, 26},
                            Look::Button,
                            QStringLiteral("Link a program file to this profile"),
                            false,
                            Icon::Plus,
                            {s, 1, 14, false, CaptionLayout::Left, 0, {}}});
    pos.controls.push_back({6,
                            QStringLiteral("AddRunning"),
                            {108, 224, 132, 26},
                            Look::Button,
                            QStringLiteral("Link the program of a window on screen"),
                            false,
                            Icon::Plus,
                            {s, 6, 14, false, CaptionLayout::Left, 0, {}}});
    pos.controls.push_back({2,
                            QStringLiteral("Remove"),
                            {246, 224, 96, 26},
                            Look::Button,
                            QStringLiteral("Remove the selected program"),
                            false,
                            Icon::Trash,
                            {s, 2, 14, false, CaptionLayout::Left, 0, {}}});
    pos.controls.push_back({3,
                            QStringLiteral("Close"),
                            {352, 224, 76, 26},
                            Look::Primary,
                            QStringLiteral("Close"),
                            false,
                            Icon::None,
                            {s, 3, 14, false, CaptionLayout::Centred, 0, {}}});
    pos.controls.push_back(
        {4, QStringLiteral("Programs"), {12, 50, 416, 164}, Look::ListFrame, QStringLiteral("Programs")});
    // The program puts the profile's name into the heading; a long name
    // stands in for it.
    pos.controls.push_back({5,
                            QStringLiteral("Heading"),
                            {14, 8, 412, 26},
                            Look::Static,
                            QStringLiteral("Heading"),
                            false,
                            Icon::None,
                            {s, 5, 15, true, CaptionLayout::Left, 0, {}}});
    w.positions.push_back(pos);
    return w;
}

// "Add running…": the windows on screen, one row each, to link one's program.
SkinWindow RunningSkin()
{
    SkinWindow w = TitledDialog(QStringLiteral("skin_running"), QSize(440, 300), QStringLiteral("running"));
    const QString s = QStringLiteral("STRING_RUNNING");
    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    pos.controls.push_back({1,
                            QStringLiteral("OK"),
                            {256, 262, 84, 26},
                            Look::Primary,
                            QStringLiteral("Link the selected window's program"),
                            false,
                            Icon::None,
                            {s, 1, 14, false, CaptionLayout::Centred, 0, {}}});
    pos.controls.push_back({2,
                            QStringLiteral("Cancel"),
                            {346, 262, 82, 26},
                            Look::Button,
                            QStringLiteral("Cancel"),
                            false,
                            Icon::None,
                            {s, 2, 14, false, CaptionLayout::Centred, 0, {}}});
    pos.controls.push_back(
        {3, QStringLiteral("Windows"), {12, 50, 416, 202}, Look::ListFrame, QStringLiteral("Windows")});
    pos.controls.push_back({4,
                            QStringLiteral("Heading"),
                            {14, 8, 412, 26},
                            Look::Static,
                            QStringLiteral("Heading"),
                            false,
                            Icon::None,
                            {s, 3, 15, true, CaptionLayout::Left, 0, {}}});
    w.positions.push_back(pos);
    return w;
}

namespace {

using q5::kDpiResolutions;
constexpr int kDpiRows = static_cast<int>(kDpiResolutions.size());

bool PaintDpiRow(QPainter& p, const Control& c, State s, bool)
{
    if (c.look != Look::DpiRow)
        return false;
    const QRect& r = c.rect;
    // The caption starts at the row's left edge, so the row's own look
    // lives to the right: a fill that fades in and a level meter.
    if (s == State::Over || s == State::Down) {
        QLinearGradient g(r.left(), 0, r.right(), 0);
        const QColor strong = s == State::Down ? QColor(0x6A, 0x1E, 0x8E) : QColor(0x4F, 0x18, 0x80);
        g.setColorAt(0.0, QColor(strong.red(), strong.green(), strong.blue(), 0));
        g.setColorAt(0.45, QColor(strong.red(), strong.green(), strong.blue(), 150));
        g.setColorAt(1.0, strong);
        p.fillRect(r, g);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Colour::kAccentBright);
    }
    const int level = c.param;
    for (int i = 0; i < kDpiRows; ++i) {
        const QRect seg(r.right() - 6 - (kDpiRows - i) * 6 + 2, r.top() + 12 - i, 4, 4 + i);
        QColor colour;
        if (i >= level)
            colour = QColor(0x2A, 0x2A, 0x33);
        else if (s == State::Normal || s == State::Disabled)
            colour = QColor(0x7A, 0x7A, 0x88);
        else
            colour = i == level - 1 ? QColor(255, 255, 255) : Colour::kAccentBright;
        p.fillRect(seg, colour);
    }
    return true;
}

} // namespace

SkinWindow DpiSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_DPI");
    w.size = QSize(150, 32 + kDpiRows * 22);
    w.sets.push_back(OneSet(QStringLiteral("dpi"), false,
                            {QStringLiteral("Main"), QStringLiteral("Over"), QStringLiteral("Down")}));
    w.shape = [size = w.size] { return Square(size); };
    w.backdrop = [size = w.size](QPainter& p, int) {
        PopupBackdrop(p, size);
        PaintHeading(p, QPoint(10, 19), QStringLiteral("RESOLUTION"));
        for (int k = 1; k < kDpiRows; ++k)
            p.fillRect(QRect(14, 26 + k * 22 - 1, size.width() - 24, 1), QColor(255, 255, 255, 12));
    };
    w.custom = PaintDpiRow;
    PositionSection pos{QStringLiteral("BUTTONPOS"), {}};
    for (int k = 0; k < kDpiRows; ++k) {
        // The program captions each button with its record's text.
        Control c{k + 1,
                  QStringLiteral("Dpi%1").arg(kDpiResolutions[std::size_t(k)].dpi),
                  {14, 26 + k * 22, 126, 21},
                  Look::DpiRow,
                  QStringLiteral("%1 DPI").arg(kDpiResolutions[std::size_t(k)].dpi)};
        c.caption = {{}, 0, 14, false, CaptionLayout::AtIndent, 0, {}};
        c.param = k + 1;
        pos.controls.push_back(c);
    }
    w.positions.push_back(pos);
    return w;
}

namespace {

constexpr int kColumns = 19;
constexpr int kRows = 12;
constexpr int kCell = 12;
constexpr int kPitch = 14;
constexpr int kGridLeft = 10;
constexpr int kGridTop = 30;
constexpr int kOffTop = kGridTop + kRows * kPitch + 4;

// Column 18 holds the greys; the others are hues from light to deep. No
// colour is so dark that the dialog would refuse it.
QColor PaletteColour(int column, int row)
{
    if (column == kColumns - 1) {
        static const int greys[kRows] = {255, 236, 216, 196, 176, 156, 136, 116, 96, 78, 60, 44};
        return QColor(greys[row], greys[row], greys[row]);
    }
    const int hue = column * 360 / (kColumns - 1);
    if (row < 6)
        return QColor::fromHsv(hue, 60 + row * 39, 255);
    return QColor::fromHsv(hue, 255, 255 - (row - 5) * 26);
}

} // namespace

QColor PaletteCellColour(int cell)
{
    if (cell == 229)
        return QColor(0, 0, 0);
    const int index = cell - 1;
    return PaletteColour(index % kColumns, index / kColumns);
}

SkinWindow ColourSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_color");
    w.size = QSize(kGridLeft * 2 + kColumns * kPitch - 2, kOffTop + 20 + 10);
    w.sets.push_back(OneSet(QStringLiteral("color"), false, {QStringLiteral("Main")}));
    w.shape = [size = w.size] { return Square(size); };
    PositionSection pos{QStringLiteral("BUTTON_INFO"), {}};
    for (int k = 0; k < kColumns * kRows; ++k) {
        const QRect cell(kGridLeft + (k % kColumns) * kPitch, kGridTop + (k / kColumns) * kPitch, kCell,
                         kCell);
        pos.controls.push_back({k + 1, QStringLiteral("Cell%1").arg(k + 1), cell, Look::Static,
                                PaletteCellColour(k + 1).name(QColor::HexRgb)});
    }
    const QRect off(kGridLeft, kOffTop, kColumns * kPitch - 2, 18);
    pos.controls.push_back({229, QStringLiteral("Off"), off, Look::Static, QStringLiteral("LED off")});
    w.positions.push_back(pos);
    w.backdrop = [size = w.size, cells = pos.controls](QPainter& p, int) {
        PopupBackdrop(p, size);
        PaintHeading(p, QPoint(10, 20), QStringLiteral("LED COLOUR"));
        for (const Control& c : cells) {
            p.fillRect(c.rect, PaletteCellColour(c.number));
            p.setPen(QColor(255, 255, 255, 20));
            p.drawRect(c.rect.adjusted(-1, -1, 0, 0));
        }
        // The off cell is read at its centre; its words stay at the left.
        const QRect offCell = cells.back().rect;
        PaintText(p, QRectF(offCell.left() + 8, offCell.top(), 80, offCell.height()),
                  QStringLiteral("LED off"), BakedFont(9), Colour::kTextDim);
    };
    return w;
}

} // namespace skingen
