#pragma once

#include "skin/skinwindow.h"

#include <QPoint>

#include <array>

namespace q5 {

class CBitmapBtn;

// The resolution picker of a DPI stage: eight skinned buttons, one per
// resolution step the sensor offers. The labels come from the skin; which
// code each button stands for is fixed here, by button number.
//
//     CDPIDlg dialog;
//     dialog.SetPosition(x, y);
//     if (dialog.exec() == QDialog::Accepted)
//         use(dialog.ResultCode());
//
// Only a button ends it with Accepted; Escape does nothing, and closing it
// through the window system gives Rejected.
class CDPIDlg : public CSkinWindow
{
    Q_OBJECT

public:
    // The resolution step of buttons 1 to 8, as the settings record stores it.
    static constexpr std::array<int, 8> kCodes{4, 9, 18, 27, 36, 44, 53, 62};

    explicit CDPIDlg(QWidget* parent = nullptr);

    // Top-left corner in screen coordinates; before exec().
    void SetPosition(int x, int y);

    // The clicked button's code; meaningful only after exec() returned Accepted.
    int ResultCode() const { return m_resultCode; }

    // Button k = 1..8; null for any other k.
    CBitmapBtn* Button(int k) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(int k);

    std::array<CBitmapBtn*, kCodes.size()> m_buttons{};
    QPoint m_position;
    int m_resultCode = 0;
};

} // namespace q5
