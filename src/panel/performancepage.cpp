#include "panel/performancepage.h"

#include "dialogs/colordlg.h"
#include "dialogs/dpidlg.h"
#include "public/dpiresolution.h"
#include "public/mousesettings.h"
#include "public/settingsrecord.h"
#include "skin/bitmapbtn.h"
#include "skin/dmarker.h"
#include "skin/skinpalette.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPerformance, "q5.panel.performance", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTON_INFO");
const QString kStrings = QStringLiteral("STRING_LEFT");

constexpr int kColourFontSize = 13;
constexpr int kPollingFontSize = 11;

// The LED modes the two switches stand for.
constexpr std::uint32_t kLedOff = 1;
constexpr std::uint32_t kLedOn = 4;
constexpr std::uint32_t kFlashBreathing = 1;
constexpr std::uint32_t kFlashSteady = 2;

} // namespace

int PerformancePage::ResolutionOfStep(std::uint32_t step)
{
    return q5::ResolutionOfStep(step);
}

PerformancePage::PerformancePage(CSkinWindow& panel, const PanelServices& services)
    : QObject(&panel), m_panel(panel), m_services(services)
{
}

void PerformancePage::Build(const SkinPictures& pictures)
{
    const auto add = [&](int key) {
        CBitmapBtn* button = SkinSetup::CreateButton(&m_panel, m_panel.Position(kPositions, key), pictures);
        button->setObjectName(QStringLiteral("BUTTON_INFO_%1").arg(key));
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons[std::size_t(key)] = button;
        m_all.push_back(button);
        return button;
    };
    const auto caption = [&](CBitmapBtn* button, int key) {
        const QString text = m_panel.String(kStrings, key);
        button->SetCaption(text, 0, 0);
        button->SetTooltipText(text, true);
    };
    const auto slider = [&](int key, int id, int maximum, int value) {
        const ButtonInfo info = m_panel.Position(kPositions, key);
        auto* marker = new CDMarker(&m_panel);
        marker->setObjectName(QStringLiteral("BUTTON_INFO_%1").arg(key));
        marker->Create(info.rect, &m_panel, id);
        marker->SetBitmaps(info.rect, pictures.main, pictures.over.Picture());
        marker->SetRange(1, maximum);
        marker->SetValue(value);
        m_all.push_back(marker);
        return marker;
    };

    for (int g = 0; g < kGroupCount; ++g) {
        const int key = kFirstColour + g;
        CBitmapBtn* button = add(key);
        caption(button, key);
        button->SetFontSize(kColourFontSize);
        button->SetFillBackground(true);
        connect(button, &CBitmapBtn::clicked, this, [this, g] { OnColourClicked(g); });
    }
    for (int key : {kLedSwitchA, kLedSwitchB}) {
        CBitmapBtn* button = add(key);
        caption(button, key);
        button->SetToggleMode(true);
        connect(button, &CBitmapBtn::clicked, this, [this, key] { OnLedSwitchClicked(key); });
    }
    for (int k = 0; k < kDpiStageCount; ++k) {
        CBitmapBtn* button = add(kFirstStage + k);
        caption(button, kFirstStage + k);
        connect(button, &CBitmapBtn::clicked, this, [this, k] { OnStageClicked(k); });
    }
    for (int k = 0; k < kDpiStageCount; ++k) {
        CBitmapBtn* x = add(kFirstX + k);
        caption(x, kFirstX + k);
        connect(x, &CBitmapBtn::clicked, this, [this, k] { OnResolutionClicked(k, true); });
    }
    for (int k = 0; k < kDpiStageCount; ++k) {
        CBitmapBtn* y = add(kFirstY + k);
        caption(y, kFirstY + k);
        connect(y, &CBitmapBtn::clicked, this, [this, k] { OnResolutionClicked(k, false); });
    }
    for (int key = kFirstPicture; key <= kLastPicture; ++key)
        add(key);
    m_doubleClick = slider(kDoubleClickSlider, kDoubleClickSliderId, 10, 6);
    for (int n = 0; n < kPollingRates; ++n) {
        CBitmapBtn* button = add(kFirstPolling + n);
        caption(button, kFirstPolling + n);
        button->SetFontSize(kPollingFontSize);
        button->SetToggleMode(true);
        connect(button, &CBitmapBtn::clicked, this, [this, n] { OnPollingClicked(n); });
    }
    for (int key : {46, 47, 48, 49, 51}) {
        CBitmapBtn* label = add(key);
        caption(label, key);
        label->SetTextAlign(1);
    }
    CBitmapBtn* decoration = add(kDecoration);
    decoration->SetToggleMode(true);
    decoration->setEnabled(false);
    m_lift = slider(kLiftSlider, kLiftSliderId, 5, 3);
    for (int key = 53; key <= kLastKey; ++key) {
        CBitmapBtn* label = add(key);
        caption(label, key);
        label->SetTextAlign(3);
    }
}

CBitmapBtn* PerformancePage::Button(int key) const
{
    return key >= 0 && key <= kLastKey ? m_buttons[std::size_t(key)] : nullptr;
}

CDMarker* PerformancePage::Slider(int key) const
{
    if (key == kDoubleClickSlider)
        return m_doubleClick;
    if (key == kLiftSlider)
        return m_lift;
    return nullptr;
}

int PerformancePage::CurrentGroup() const
{
    return CurrentGroupIndex(Working());
}

QPoint PerformancePage::BesideButton(const QWidget* button) const
{
    return button->mapToGlobal(QPoint(button->width() + 2, 0));
}

void PerformancePage::RefreshPolling()
{
    const std::uint32_t rate = Working().PollingRate;
    for (int n = 0; n < kPollingRates; ++n)
        m_buttons[std::size_t(kFirstPolling + n)]->SetPressed(std::uint32_t(n) == rate);
}

void PerformancePage::RefreshColours()
{
    for (int g = 0; g < kGroupCount; ++g) {
        CBitmapBtn* button = m_buttons[std::size_t(kFirstColour + g)];
        button->SetFillColor(Working().groups[g].LedColor);
        button->update();
    }
}

void PerformancePage::RefreshSliders()
{
    const SettingsGroup& group = Working().groups[CurrentGroup()];
    m_doubleClick->SetValue(int(group.DoubleClickSpeed));
    m_lift->SetValue(int(group.LiftDetectValue));
}

void PerformancePage::RefreshLedSwitches()
{
    const SettingsGroup& group = Working().groups[CurrentGroup()];
    CBitmapBtn* a = m_buttons[kLedSwitchA];
    CBitmapBtn* b = m_buttons[kLedSwitchB];
    if (group.LedState == kLedOn && group.FlashState == kFlashBreathing) {
        a->SetPressed(true);
        b->SetPressed(false);
    } else if (group.LedState == kLedOn && group.FlashState == kFlashSteady) {
        a->SetPressed(false);
        b->SetPressed(true);
    } else if (group.LedState == kLedOff) {
        a->SetPressed(false);
        b->SetPressed(false);
    }
    // Any other combination is one the switches cannot show; they stay.
}

void PerformancePage::RefreshResolutionCaptions()
{
    const SettingsGroup& group = Working().groups[CurrentGroup()];
    for (int k = 0; k < kDpiStageCount; ++k) {
        const DpiStage& stage = group.DPIStageValue[k];
        m_buttons[std::size_t(kFirstX + k)]->SetCaption(QString::number(ResolutionOfStep(stage.X)), 0, 0);
        m_buttons[std::size_t(kFirstY + k)]->SetCaption(QString::number(ResolutionOfStep(stage.Y)), 0, 0);
    }
}

void PerformancePage::RefreshStageChoice()
{
    HighlightStage(int(Working().groups[CurrentGroup()].DPI) - 1);
}

void PerformancePage::HighlightStage(int stage)
{
    // The chosen stage is the one button drawn raised, in the accent colour.
    for (int k = 0; k < kDpiStageCount; ++k) {
        CBitmapBtn* button = m_buttons[std::size_t(kFirstStage + k)];
        button->SetPressed(true);
        button->SetTextColors(SkinPalette::kWhite, SkinPalette::kWhite);
        button->update();
    }
    if (stage < 0 || stage >= kDpiStageCount)
        return;
    CBitmapBtn* chosen = m_buttons[std::size_t(kFirstStage + stage)];
    chosen->SetPressed(false);
    chosen->SetTextColors(SkinPalette::kAccent, SkinPalette::kAccent);
    chosen->update();
}

void PerformancePage::OnColourClicked(int group)
{
    CBitmapBtn* button = m_buttons[std::size_t(kFirstColour + group)];
    CColorDlg dialog(&m_panel);
    const QPoint at = BesideButton(button);
    dialog.SetPosition(at.x(), at.y());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ColorRef colour = dialog.ChosenColor();
    qCDebug(lcPerformance, "LED colour of group %d := %06x", group + 1, unsigned(colour));
    Working().groups[group].LedColor = colour;
    button->SetFillColor(colour);
    button->update();
}

void PerformancePage::OnLedSwitchClicked(int key)
{
    // The clicked switch has already flipped; the mode follows from both.
    CBitmapBtn* a = m_buttons[kLedSwitchA];
    CBitmapBtn* b = m_buttons[kLedSwitchB];
    const bool aOn = a->IsPressed();
    const bool bOn = b->IsPressed();
    std::uint32_t led = kLedOff;
    std::uint32_t flash = kFlashSteady;
    if (key == kLedSwitchA) {
        if (aOn) {
            flash = kFlashBreathing;
            led = kLedOn;
            b->SetPressed(false);
        } else {
            flash = kFlashSteady;
            led = bOn ? kLedOn : kLedOff;
        }
    } else {
        if (bOn) {
            flash = kFlashSteady;
            led = kLedOn;
            a->SetPressed(false);
        } else if (aOn) {
            flash = kFlashBreathing;
            led = kLedOn;
        } else {
            flash = kFlashSteady;
            led = kLedOff;
        }
    }
    qCDebug(lcPerformance) << "LED mode: state" << led << "flash" << flash << "in every group";
    for (SettingsGroup& group : Working().groups) {
        group.LedState = led;
        group.FlashState = flash;
    }
}

void PerformancePage::OnStageClicked(int stage)
{
    qCDebug(lcPerformance) << "DPI stage" << stage + 1 << "in every group";
    for (SettingsGroup& group : Working().groups)
        group.DPI = std::uint32_t(stage + 1);
    HighlightStage(stage);
}

void PerformancePage::OnResolutionClicked(int stage, bool x)
{
    CBitmapBtn* button = m_buttons[std::size_t((x ? kFirstX : kFirstY) + stage)];
    CDPIDlg dialog(&m_panel);
    const QPoint at = BesideButton(button);
    dialog.SetPosition(at.x(), at.y());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto code = std::uint32_t(dialog.ResultCode());
    qCDebug(lcPerformance) << (x ? "X" : "Y") << "resolution of stage" << stage + 1 << ":= step" << code
                           << "in every group";
    for (SettingsGroup& group : Working().groups) {
        DpiStage& value = group.DPIStageValue[stage];
        (x ? value.X : value.Y) = code;
    }
    RefreshResolutionCaptions();
}

void PerformancePage::OnPollingClicked(int rate)
{
    qCDebug(lcPerformance) << "polling rate" << rate;
    Working().PollingRate = std::uint32_t(rate);
    RefreshPolling();
}

void PerformancePage::OnSliderChanged(platform::WParam value, platform::LParam id)
{
    const int w = int(value);
    const auto step = [w](int maximum) { return std::uint32_t(w <= 0 ? 1 : std::min(w, maximum)); };
    SettingsGroup& group = Working().groups[CurrentGroup()];
    if (id == kDoubleClickSliderId) {
        qCDebug(lcPerformance) << "double-click slider at" << w;
        group.DoubleClickSpeed = step(10);
        m_doubleClick->SetValue(int(group.DoubleClickSpeed));
        const int ms = ImmediateDoubleClickTime(group.DoubleClickSpeed);
        if (m_services.pointerSettings)
            m_services.pointerSettings->SetDoubleClickTime(ms);
    } else if (id == kLiftSliderId) {
        qCDebug(lcPerformance) << "lift slider at" << w;
        // The mouse knows five lift-off distances; a larger value would be
        // saved and sent as it is.
        group.LiftDetectValue = step(m_lift->GetMaximum());
        m_lift->SetValue(int(group.LiftDetectValue));
    }
}

void PerformancePage::ShowDecorationPressed(bool pressed)
{
    // Drawn enabled for the flash, so the pressed look shows rather than the
    // disabled one; it is a decoration again afterwards.
    CBitmapBtn* decoration = m_buttons[kDecoration];
    decoration->setEnabled(pressed);
    decoration->SetPressed(pressed);
    decoration->update();
}

} // namespace q5
