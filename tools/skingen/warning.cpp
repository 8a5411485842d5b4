#include "paint.h"
#include "skinmodel.h"
#include "strings.h"

#include "public/warning.h"

#include <QFontMetrics>

// The warning box, in its two kinds: one button, or a question with two.
// The program draws the message itself into a fixed rectangle; the box is
// made tall enough that the longest of the messages up to "not applied",
// which the program draws without clipping, never runs into the buttons. Later
// messages came after the box's size was settled; the box wraps, shrinks or
// cuts them itself.

namespace skingen {

namespace {

constexpr int kWidth = 320;
const QRect kTextRect(73, 29, 300 - 73, 113 - 29);
const QString kWarning = QStringLiteral("STRING_WARNING");

int LongestMessageHeight()
{
    // Message font: "MyriadPro-Bold" at cell height 16.
    const QFontMetrics m(CaptionFont(16, true));
    int height = kTextRect.height();
    for (int key = q5::MessageNumber(q5::kFirstMessage); key <= q5::MessageNumber(q5::Warning::NotApplied);
         ++key) {
        const QRect r = m.boundingRect(QRect(0, 0, kTextRect.width(), 10000), Qt::TextWordWrap,
                                       StringText(kWarning, key));
        height = std::max(height, r.height());
    }
    return height;
}

int ButtonTop()
{
    return kTextRect.top() + LongestMessageHeight() + 12;
}

QSize BoxSize()
{
    return {kWidth, ButtonTop() + 26 + 14};
}

QPainterPath Shape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(BoxSize())), 10, 10);
    return path;
}

void Backdrop(QPainter& p, int set)
{
    const QSize size = BoxSize();
    const QPainterPath shape = Shape();
    PaintBody(p, shape, QRect(QPoint(0, 0), size));
    // A thin accent along the top instead of a title bar.
    p.save();
    p.setClipPath(shape);
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, Colour::kAccent);
    top.setColorAt(0.6, Colour::kAccentDeep);
    top.setColorAt(1, QColor(0x4F, 0x18, 0x80, 60));
    p.fillRect(QRect(0, 0, size.width(), 3), top);
    p.restore();

    // The symbol: "!" for a notice (kind 1), "?" for a question (kind 2).
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(40, 46);
    QRadialGradient halo(c, 34);
    halo.setColorAt(0, QColor(0xB7, 0x22, 0x86, 90));
    halo.setColorAt(1, QColor(0xB7, 0x22, 0x86, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, 34, 34);
    QLinearGradient disc(c - QPointF(17, 17), c + QPointF(17, 17));
    disc.setColorAt(0, Colour::kAccentBright);
    disc.setColorAt(1, Colour::kAccentDeep);
    p.setBrush(disc);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawEllipse(c, 17, 17);
    p.restore();
    PaintText(p, QRectF(c.x() - 17, c.y() - 18, 34, 34), set == 0 ? QStringLiteral("!") : QStringLiteral("?"),
              BakedFont(22, true), QColor(255, 255, 255), Qt::AlignCenter);
    PaintSeparator(p, 16, size.width() - 16, ButtonTop() - 9);
}

} // namespace

SkinWindow WarningSkin()
{
    SkinWindow w;
    w.skinName = QStringLiteral("skin_warn");
    w.size = BoxSize();
    for (int kind = 1; kind <= 2; ++kind) {
        PictureSet set;
        set.section = QStringLiteral("Screen_%1").arg(kind);
        set.prefix = QStringLiteral("warn%1").arg(kind);
        w.sets.push_back(set);
    }
    w.shape = Shape;
    w.maskFile = QStringLiteral("warn_mask.png");
    w.backdrop = Backdrop;
    const int y = ButtonTop();
    const int right = kWidth - 16;
    auto caption = [](int key) { return Caption{kWarning, key, 14, false, CaptionLayout::Centred, 0, {}}; };

    PositionSection one{QStringLiteral("BUTTONPOS_1"), {}};
    one.controls.push_back({1,
                            QStringLiteral("OK"),
                            {right - 80, y, 80, 26},
                            Look::Primary,
                            QStringLiteral("OK"),
                            false,
                            Icon::None,
                            caption(1),
                            1u << 0});
    w.positions.push_back(one);

    PositionSection two{QStringLiteral("BUTTONPOS_2"), {}};
    two.controls.push_back({1,
                            QStringLiteral("Yes"),
                            {right - 166, y, 80, 26},
                            Look::Primary,
                            QStringLiteral("Yes"),
                            false,
                            Icon::None,
                            caption(2),
                            1u << 1});
    two.controls.push_back({2,
                            QStringLiteral("No"),
                            {right - 80, y, 80, 26},
                            Look::Button,
                            QStringLiteral("No"),
                            false,
                            Icon::None,
                            caption(3),
                            1u << 1});
    w.positions.push_back(two);
    return w;
}

QStringList CheckWarningTexts()
{
    QStringList problems;
    const QFontMetrics m(CaptionFont(16, true));
    for (int key = q5::MessageNumber(q5::kFirstMessage); key <= q5::MessageNumber(q5::kLastMessage); ++key) {
        const QString text = StringText(kWarning, key);
        if (text.isEmpty()) {
            problems << QStringLiteral("warning message %1 is missing").arg(key);
            continue;
        }
        const QRect r = m.boundingRect(QRect(0, 0, kTextRect.width(), 10000), Qt::TextWordWrap, text);
        // "Not applied" runs past the fixed rectangle; the box leaves room
        // below it. Later messages are the box's own to fit.
        if (key < q5::MessageNumber(q5::Warning::NotApplied) && r.height() > kTextRect.height())
            problems << QStringLiteral("warning message %1 needs %2 px of the %3 px text rectangle")
                            .arg(key)
                            .arg(r.height())
                            .arg(kTextRect.height());
    }
    return problems;
}

} // namespace skingen
