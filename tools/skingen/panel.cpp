#include "paint.h"
#include "skinmodel.h"
#include "strings.h"

#include <QFontMetrics>
#include <QRadialGradient>

// The settings panel: a drawer that slides out from under the main window's
// left edge, with its macro, performance and support pages.

namespace skingen {

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 480;
// The drawer starts below the main window's title bar; the rows above and
// below it are outside the shape.
constexpr int kTop = 44;
constexpr int kBottom = 458;

const QString kLeft = QStringLiteral("STRING_LEFT");

constexpr unsigned kMacroPage = 1u << 0;
constexpr unsigned kPerformancePage = 1u << 1;
constexpr unsigned kSupportPage = 1u << 2;

QPainterPath Shape()
{
    // Rounded on the left; the right edge meets the main window's body.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, kTop, kWidth, kBottom - kTop), 10, 10);
    QPainterPath square;
    square.addRect(QRectF(kWidth / 2.0, kTop, kWidth / 2.0, kBottom - kTop));
    return rounded.united(square).simplified();
}

Caption Text(int key, CaptionLayout layout = CaptionLayout::Centred, int cell = 14, int indent = 0)
{
    return {kLeft, key, cell, false, layout, indent, {}};
}

int TextWidth(int key)
{
    return QFontMetrics(CaptionFont(14, false)).horizontalAdvance(StringText(kLeft, key));
}

void Backdrop(QPainter& p, int page)
{
    const QPainterPath shape = Shape();
    PaintBody(p, shape, QRect(0, 0, kWidth, kHeight));
    p.save();
    p.setClipPath(shape);
    // The edge under the main window is in its shadow.
    QLinearGradient shade(kWidth - 14, 0, kWidth, 0);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 140));
    p.fillRect(QRect(kWidth - 14, kTop, 14, kBottom - kTop), shade);
    // Tab strip.
    QLinearGradient strip(0, 50, 0, 78);
    strip.setColorAt(0, QColor(0x1E, 0x1E, 0x26));
    strip.setColorAt(1, QColor(0x14, 0x14, 0x1A));
    p.fillRect(QRect(8, 51, kWidth - 16, 26), strip);
    p.restore();
    p.fillRect(QRect(8, 77, kWidth - 16, 1), QColor(0x4F, 0x18, 0x80));
    p.fillRect(QRect(70, 56, 1, 16), QColor(255, 255, 255, 26));
    p.fillRect(QRect(162, 56, 1, 16), QColor(255, 255, 255, 26));

    auto heading = [&p](int y) { p.fillRect(QRect(8, y + 5, 2, 9), Colour::kAccent); };
    if (page == 1) {
        for (int y : {84, 162, 300, 348, 396})
            heading(y);
        // Frames of the colour swatches, which the program fills.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int k = 0; k < 5; ++k) {
            p.setPen(QPen(QColor(0x55, 0x55, 0x62), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(12 + k * 44 - 1.5, 104.5, 41, 23), 3, 3);
        }
        p.restore();
    } else if (page == 0) {
        PaintText(p, QRectF(12, 444, 216, 12),
                  QStringLiteral("Right-click a macro to edit, rename or delete it"), BakedFont(9),
                  Colour::kTextMuted, Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        // The support page explains its one button.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPointF c(kWidth / 2.0, 150);
        QRadialGradient halo(c, 60);
        halo.setColorAt(0, QColor(0x4F, 0x18, 0x80, 120));
        halo.setColorAt(1, QColor(0x4F, 0x18, 0x80, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, 60, 60);
        // A headset.
        p.setPen(QPen(Colour::kAccentBright, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 22, c.y() - 24, 44, 44), 10 * 16, 160 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Colour::kAccent);
        p.drawRoundedRect(QRectF(c.x() - 27, c.y() - 4, 10, 18), 3, 3);
        p.drawRoundedRect(QRectF(c.x() + 17, c.y() - 4, 10, 18), 3, 3);
        p.setPen(QPen(Colour::kAccentBright, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - 18, c.y() - 8, 38, 36), 270 * 16, 70 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Colour::kAccentBright);
        p.drawEllipse(QPointF(c.x() + 2, c.y() + 28), 3, 3);
        p.restore();
        PaintText(p, QRectF(16, 196, kWidth - 32, 20), QStringLiteral("Need a hand?"), BakedFont(14, true),
                  Colour::kText, Qt::AlignHCenter | Qt::AlignVCenter);
        PaintText(p, QRectF(22, 220, kWidth - 44, 56),
                  QStringLiteral("Drivers, manuals and answers to common questions are on the support page."),
                  BakedFont(10), Colour::kTextDim, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
        PaintText(p, QRectF(22, 340, kWidth - 44, 44),
                  QStringLiteral("How this program works: press ? in the title bar of the main window."),
                  BakedFont(9), Colour::kTextMuted, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    }
}

bool PaintOwnLooks(QPainter& p, const Control& c, State s, bool)
{
    if (c.look == Look::Emblem) {
        // At rest the emblem is dim; a double click lights it for a moment.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool lit = s == State::Down;
        QPainterPath hex;
        const QPointF m = r.center();
        const qreal rx = r.width() / 2 - 1;
        const qreal ry = r.height() / 2 - 1;
        hex.moveTo(m.x(), m.y() - ry);
        hex.lineTo(m.x() + rx, m.y() - ry / 2);
        hex.lineTo(m.x() + rx, m.y() + ry / 2);
        hex.lineTo(m.x(), m.y() + ry);
        hex.lineTo(m.x() - rx, m.y() + ry / 2);
        hex.lineTo(m.x() - rx, m.y() - ry / 2);
        hex.closeSubpath();
        p.setPen(QPen(lit ? Colour::kAccentBright : QColor(0x3A, 0x3A, 0x46), 1));
        p.setBrush(lit ? QColor(0x3A, 0x10, 0x5F) : QColor(0x12, 0x12, 0x17));
        p.drawPath(hex);
        p.restore();
        p.save();
        p.setOpacity(lit ? 1.0 : 0.35);
        PaintLogo(p, QRectF(m.x() - 9, m.y() - 9, 18, 18), lit ? 1.0 : 0.0);
        p.restore();
        return true;
    }
    if (c.look == Look::Link) {
        PaintSurface(p, QRectF(c.rect), s, 5.0, true);
        const QColor text = s == State::Disabled ? Colour::kGlyphDisabled : QColor(255, 255, 255);
        PaintText(p, QRectF(c.rect).adjusted(10, 0, -26, 0), QStringLiteral("Open the support page"),
                  BakedFont(11, true), text, Qt::AlignCenter);
        PaintIcon(p, Icon::ExternalLink, QRectF(c.rect.right() - 24, c.rect.center().y() - 5, 10, 10), text);
        return true;
    }
    return false;
}

} // namespace

SkinWindow PanelSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_left");
    w.size = QSize(kWidth, kHeight);
    const QStringList prefixes = {QStringLiteral("left_macros"), QStringLiteral("left_performance"),
                                  QStringLiteral("left_support")};
    for (int k = 0; k < 3; ++k) {
        PictureSet set;
        set.section = QStringLiteral("Screen_%1").arg(k);
        set.prefix = prefixes[k];
        w.sets.push_back(set);
    }
    w.shape = Shape;
    w.maskFile = QStringLiteral("left_mask.png");
    w.backdrop = Backdrop;
    w.custom = PaintOwnLooks;

    PositionSection info{QStringLiteral("BUTTON_INFO"), {}};
    auto add = [&info](Control c) { info.controls.push_back(std::move(c)); };

    add({1,
         QStringLiteral("TabMacros"),
         {8, 52, 62, 24},
         Look::Tab,
         QStringLiteral("Macros"),
         false,
         Icon::None,
         Text(1)});
    add({2,
         QStringLiteral("TabPerformance"),
         {71, 52, 91, 24},
         Look::Tab,
         QStringLiteral("Performance"),
         false,
         Icon::None,
         Text(2)});
    add({3,
         QStringLiteral("TabSupport"),
         {163, 52, 69, 24},
         Look::Tab,
         QStringLiteral("Support"),
         false,
         Icon::None,
         Text(3)});
    for (int k = 0; k < 5; ++k) {
        add({4 + k,
             QStringLiteral("LedColour%1").arg(k + 1),
             {12 + k * 44, 106, 38, 20},
             Look::Swatch,
             QStringLiteral("LED colour of group %1").arg(k + 1),
             false,
             Icon::None,
             Text(4 + k, CaptionLayout::Centred, 13),
             kPerformancePage});
    }
    // Keys 9 to 13 name no control; empty records keep a loop over every key
    // from finding anything there.
    for (int key = 9; key <= 13; ++key)
        add({key,
             QStringLiteral("Unused"),
             {},
             Look::Static,
             QString(),
             false,
             Icon::None,
             {},
             kPerformancePage});
    add({14,
         QStringLiteral("LedBreathing"),
         {12, 132, 106, 22},
         Look::Toggle,
         QStringLiteral("Breathing light"),
         false,
         Icon::None,
         Text(14),
         kPerformancePage,
         1});
    add({15,
         QStringLiteral("LedSteady"),
         {122, 132, 106, 22},
         Look::Toggle,
         QStringLiteral("Steady light"),
         false,
         Icon::None,
         Text(15),
         kPerformancePage,
         1});
    for (int k = 0; k < 5; ++k) {
        const int y = 182 + k * 23;
        add({16 + k,
             QStringLiteral("Stage%1").arg(k + 1),
             {12, y, 26, 20},
             Look::StageChoice,
             QStringLiteral("Use stage %1").arg(k + 1),
             false,
             Icon::None,
             Text(16 + k),
             kPerformancePage});
        add({21 + k,
             QStringLiteral("StageX%1").arg(k + 1),
             {56, y, 76, 20},
             Look::Value,
             QStringLiteral("X resolution of stage %1").arg(k + 1),
             false,
             Icon::None,
             Text(21 + k),
             kPerformancePage});
        add({26 + k,
             QStringLiteral("StageY%1").arg(k + 1),
             {150, y, 76, 20},
             Look::Value,
             QStringLiteral("Y resolution of stage %1").arg(k + 1),
             false,
             Icon::None,
             Text(26 + k),
             kPerformancePage});
        add({31 + k,
             QStringLiteral("MarkX%1").arg(k + 1),
             {42, y, 12, 20},
             Look::Badge,
             QStringLiteral("X"),
             false,
             Icon::None,
             {},
             kPerformancePage,
             'X'});
        add({36 + k,
             QStringLiteral("MarkY%1").arg(k + 1),
             {136, y, 12, 20},
             Look::Badge,
             QStringLiteral("Y"),
             false,
             Icon::None,
             {},
             kPerformancePage,
             'Y'});
    }
    add({41,
         QStringLiteral("DoubleClickSlider"),
         {12, 368, 160, 10},
         Look::Segments,
         QStringLiteral("Double-click speed"),
         false,
         Icon::None,
         {},
         kPerformancePage,
         10});
    for (int k = 0; k < 4; ++k) {
        add({42 + k,
             QStringLiteral("Polling%1").arg(k),
             {12 + k * 54, 320, 50, 20},
             Look::Toggle,
             StringText(kLeft, 42 + k),
             false,
             Icon::None,
             Text(42 + k, CaptionLayout::Centred, 11),
             kPerformancePage});
    }
    const auto heading = [&](int key, int y, int width) {
        add({key,
             QStringLiteral("Heading%1").arg(key),
             {8, y, width, 18},
             Look::Static,
             StringText(kLeft, key),
             false,
             Icon::None,
             Text(key, CaptionLayout::Left, 14, 2),
             kPerformancePage});
    };
    heading(46, 84, 224);
    heading(47, 162, 224);
    heading(48, 300, 224);
    heading(49, 348, 164);
    add({50,
         QStringLiteral("Emblem"),
         {182, 350, 36, 34},
         Look::Emblem,
         QStringLiteral("Emblem"),
         false,
         Icon::None,
         {},
         kPerformancePage});
    heading(51, 396, 164);
    add({52,
         QStringLiteral("LiftSlider"),
         {12, 416, 160, 10},
         Look::Segments,
         QStringLiteral("Lift-off distance"),
         false,
         Icon::None,
         {},
         kPerformancePage,
         5});
    // Slider end labels: drawn from their left edge, so the right ones are
    // placed to end where the bar ends.
    const auto end = [&](int key, int y, bool atRight) {
        const int width = TextWidth(key) + 6;
        const int x = atRight ? 172 - width + 2 : 10;
        add({key,
             QStringLiteral("Scale%1").arg(key),
             {x, y, width, 14},
             Look::Static,
             StringText(kLeft, key),
             false,
             Icon::None,
             Text(key, CaptionLayout::AtIndent, 14, 2),
             kPerformancePage});
    };
    end(53, 379, false);
    end(54, 379, true);
    end(55, 427, false);
    end(56, 427, true);
    add({57,
         QStringLiteral("SupportPage"),
         {20, 292, 200, 32},
         Look::Link,
         QStringLiteral("Open the support page"),
         false,
         Icon::None,
         {},
         kSupportPage});
    w.positions.push_back(info);

    PositionSection macro{QStringLiteral("MACRO_BUTTON_INFO"), {}};
    macro.controls.push_back(
        {1,
         QStringLiteral("NewMacro"),
         {12, 412, 106, 26},
         Look::Button,
         QStringLiteral("New macro"),
         false,
         Icon::None,
         {QStringLiteral("STRING_LEFT_MACRO_MENU"), 1, 14, false, CaptionLayout::Centred, 0, {}},
         kMacroPage});
    macro.controls.push_back(
        {2,
         QStringLiteral("ImportMacro"),
         {122, 412, 106, 26},
         Look::Button,
         QStringLiteral("Import a macro file"),
         false,
         Icon::None,
         {QStringLiteral("STRING_LEFT_MACRO_MENU"), 2, 14, false, CaptionLayout::Centred, 0, {}},
         kMacroPage});
    macro.controls.push_back({3,
                              QStringLiteral("MacroList"),
                              {12, 88, 216, 315},
                              Look::ListFrame,
                              QStringLiteral("Macros"),
                              false,
                              Icon::None,
                              {},
                              kMacroPage});
    w.positions.push_back(macro);
    return w;
}

} // namespace skingen
