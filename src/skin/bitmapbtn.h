#pragma once

#include "platform/windowmessage.h"
#include "skin/imageprocess.h"
#include "skin/skinlook.h"
#include "skin/skinpalette.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

namespace q5 {

// Sent (not posted) to the parent on a left double click, before the
// button's own double-click handling; wParam and lParam are 0.
inline constexpr std::uint32_t WM_BUTTON_DBLCLK = 0x4400;
// Posted to the parent for every mouse move the button handles: wParam the
// MK_* key flags, lParam the pointer's SCREEN position (MakePointLParam).
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;

inline constexpr platform::WParam MK_LBUTTON = 0x0001;
inline constexpr platform::WParam MK_RBUTTON = 0x0002;
inline constexpr platform::WParam MK_SHIFT = 0x0004;
inline constexpr platform::WParam MK_CONTROL = 0x0008;
inline constexpr platform::WParam MK_MBUTTON = 0x0010;

// A point packed as x in the low 16 bits and y in the next 16, each as a
// signed 16-bit value, and back.
constexpr platform::LParam MakePointLParam(QPoint p)
{
    return platform::LParam((std::uint32_t(std::uint16_t(p.x()))) |
                            (std::uint32_t(std::uint16_t(p.y())) << 16));
}
constexpr QPoint PointFromLParam(platform::LParam l)
{
    return QPoint(std::int16_t(std::uint16_t(l & 0xFFFF)), std::int16_t(std::uint16_t((l >> 16) & 0xFFFF)));
}

// The program's one push button: one of four state images cut from its
// window's skin pictures, an optional caption drawn over it, hover tracking,
// an optional toggle behaviour and an optional flat fill.
//
// A click emits clicked() (in toggle mode after the pressed state flipped);
// windows tell buttons apart by the button object.
class CBitmapBtn : public QAbstractButton
{
    Q_OBJECT

public:
    enum class State
    {
        Normal,
        Over,
        Down,
        Disabled
    };

    explicit CBitmapBtn(QWidget* parent = nullptr);
    // Creates the button as a visible child of `parent` at `rect`.
    CBitmapBtn(const QRect& rect, QWidget* parent);

    // Cuts the four state images out of full-window pictures at the rectangle.
    // A null picture leaves that state's image as it was. A look not decoded
    // yet is cut when the button first shows that state (or CutPendingLooks
    // runs), so a window can show its buttons before it has decoded the
    // looks they do not show yet.
    void SetBitmaps(const ButtonInfo::Rect& rect, const SkinLook& normal, const SkinLook& over,
                    const SkinLook& down, const SkinLook& disabled);
    void SetBitmaps(const QRect& rect, const SkinLook& normal, const SkinLook& over, const SkinLook& down,
                    const SkinLook& disabled);
    // Whether a state image still waits for its picture.
    bool HasPendingLooks() const;
    // Decodes what is still pending and cuts it, so no later hover or click
    // waits for it; the button then no longer holds the full pictures.
    void CutPendingLooks();

    // Alignment: 0 centred, 1 left after `indent`, 2 right (text rect only),
    // 3 drawn at x = indent without layout; anything else left, wrapped and
    // unclipped. Repaints.
    void SetCaption(const QString& caption, int indent = 0, int alignment = 0);
    QString GetCaption() const { return m_caption; }

    // Null text: nothing changes, not even the activation.
    void SetTooltipText(const QString* text, bool activate = true);
    void SetTooltipText(const QString& text, bool activate = true) { SetTooltipText(&text, activate); }

    // Repaints only when the value changes.
    void SetPressed(bool pressed);
    bool IsPressed() const { return m_pressed; }

    // The setters below do not repaint; callers repaint when they need to.
    void SetToggleMode(bool toggle) { m_toggleMode = toggle; }
    // The caption's area in the button's own coordinates.
    void SetTextRect(const QRect& rect);
    void SetTextAlign(int alignment) { m_alignment = alignment; }
    void SetTextColors(ColorRef text, ColorRef hoverText);
    // Cell height of the caption font, as the skins give it.
    void SetFontSize(int height);
    const QFont& CaptionFont() const { return m_font; }
    // Bold face, one unit larger.
    void SetBold(bool bold);
    void SetFillBackground(bool fill) { m_fillBackground = fill; }
    void SetFillColor(ColorRef colour) { m_fillColour = colour; }

    bool IsHover() const { return m_hover; }
    ColorRef TextColour() const { return m_textColour; }
    ColorRef HoverTextColour() const { return m_hoverTextColour; }
    bool IsToggleMode() const { return m_toggleMode; }
    int TextAlign() const { return m_alignment; }
    QString TooltipText() const { return m_tooltipText; }
    bool TooltipActive() const { return m_tooltipActive; }
    // The image the next paint draws.
    State CurrentState() const;
    // Cuts a pending look first.
    const QPixmap& Image(State state) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateFont();
    void SetHover(bool hover);
    void DrawCaption(QPainter& painter) const;

    void CutLook(std::size_t state) const;

    struct PendingLook
    {
        SkinLook look;
        ButtonInfo::Rect rect;
    };
    // Cut on first use; mutable because a const look-up may be that use.
    mutable std::array<QPixmap, 4> m_images;
    mutable std::array<PendingLook, 4> m_pending;
    QString m_caption;
    int m_indent = 2;
    int m_alignment = 0;
    QString m_tooltipText;
    bool m_tooltipActive = false;

    bool m_bold = false;
    int m_fontSize = 14;
    QFont m_font;
    ColorRef m_textColour = SkinPalette::kWhite;
    ColorRef m_hoverTextColour = SkinPalette::kWhite;
    ColorRef m_fillColour = SkinPalette::kButtonFill;
    bool m_fillBackground = false;

    bool m_pressed = false;
    bool m_toggleMode = false;
    bool m_hasTextRect = false;
    QRect m_textRect;
    bool m_hover = false;
};

} // namespace q5
