#pragma once

#include "panel/panelservices.h"
#include "platform/windowmessage.h"
#include "skin/skinwindow.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

namespace q5 {

class CBitmapBtn;
class CDMarker;

// The settings panel's performance page: the LED colour of each group, the
// LED mode, the DPI stages and their resolutions, the polling rate, the
// double-click speed and the lift-off distance. Every change goes into the
// working record at once; only the double-click time also goes to the
// desktop at once, the rest waits for Apply.
class PerformancePage : public QObject
{
    Q_OBJECT

public:
    // "BUTTON_INFO" keys of the page's controls.
    static constexpr int kFirstColour = 4;
    static constexpr int kLedSwitchA = 14;
    static constexpr int kLedSwitchB = 15;
    static constexpr int kFirstStage = 16;
    static constexpr int kFirstX = 21;
    static constexpr int kFirstY = 26;
    static constexpr int kFirstPicture = 31;
    static constexpr int kLastPicture = 40;
    static constexpr int kDoubleClickSlider = 41;
    static constexpr int kFirstPolling = 42;
    static constexpr int kDecoration = 50;
    static constexpr int kLiftSlider = 52;
    static constexpr int kLastKey = 56;

    static constexpr int kDoubleClickSliderId = 10006;
    static constexpr int kLiftSliderId = 10007;
    static constexpr int kPollingRates = 4;

    // The DPI a stage's raw resolution step stands for; 0 for a step no
    // resolution button offers.
    static int ResolutionOfStep(std::uint32_t step);

    PerformancePage(CSkinWindow& panel, const PanelServices& services);

    // Builds the controls with their looks cut from the page's pictures.
    void Build(const SkinPictures& pictures);
    // Every control of the page, shown and hidden with it.
    const std::vector<QWidget*>& Controls() const { return m_all; }

    CBitmapBtn* Button(int key) const;
    CDMarker* Slider(int key) const;

    // The steps of a panel refresh that belong to this page.
    void RefreshPolling();
    void RefreshColours();
    void RefreshSliders();
    void RefreshLedSwitches();
    void RefreshResolutionCaptions();
    void RefreshStageChoice();

    // A slider moved: WM_MARKER_CHANGED's value and slider identifier.
    void OnSliderChanged(platform::WParam value, platform::LParam id);

    // The decoration's double-click flash: pressed, then released and disabled.
    void ShowDecorationPressed(bool pressed);

private:
    SettingsRecord& Working() const { return *m_services.working; }
    int CurrentGroup() const;

    void OnColourClicked(int group);
    void OnLedSwitchClicked(int key);
    void OnStageClicked(int stage);
    void OnResolutionClicked(int stage, bool x);
    void OnPollingClicked(int rate);
    void HighlightStage(int stage);
    // Where a pop-up opened beside `button` goes: just right of it, top aligned.
    QPoint BesideButton(const QWidget* button) const;

    CSkinWindow& m_panel;
    const PanelServices& m_services;
    std::array<CBitmapBtn*, kLastKey + 1> m_buttons{};
    CDMarker* m_doubleClick = nullptr;
    CDMarker* m_lift = nullptr;
    std::vector<QWidget*> m_all;
};

} // namespace q5
