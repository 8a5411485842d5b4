#pragma once

#include "platform/windowtimer.h"
#include "skin/skinpalette.h"

#include <QColor>
#include <QLineEdit>

namespace q5 {

// The single-line text field of the skinned windows: its own text and
// background colours (white on black unless told otherwise) and an optional
// cap that brings a number typed above the value limit back to the limit.
//
// The cap works by polling: after StartLimitTimer() a larger number stays
// visible for up to 600 ms before it is replaced. Owners that read the field
// at a moment of their own (saving) call ApplyValueLimit() first.
class CClrEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kNoLimit = -1;
    static constexpr platform::WindowTimers::TimerId kLimitTimer = 1;
    static constexpr int kLimitPeriodMs = 600;

    explicit CClrEdit(QWidget* parent = nullptr);

    void SetTextColor(ColorRef colour);
    void SetBkColor(ColorRef colour);
    QColor TextColor() const { return m_textColour; }
    QColor BkColor() const { return m_backgroundColour; }

    // kNoLimit switches the cap off.
    void SetValueLimit(int limit) { m_valueLimit = limit; }
    int ValueLimit() const { return m_valueLimit; }
    void StartLimitTimer();
    // One tick of the cap: when the text begins with a number above the limit
    // (leading blanks and a sign allowed, anything may follow), the whole text
    // becomes the limit. Nothing happens without a limit.
    void ApplyValueLimit();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ApplyColours();

    QColor m_textColour;
    QColor m_backgroundColour;
    int m_valueLimit = kNoLimit;
    platform::WindowTimers m_timers;
};

} // namespace q5
