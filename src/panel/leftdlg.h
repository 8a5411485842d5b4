#pragma once

#include "panel/panelmessages.h"
#include "panel/panelservices.h"
#include "platform/windowtimer.h"
#include "skin/skinwindow.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

namespace q5 {

class CBitmapBtn;
class MacroPage;
class PerformancePage;

// The settings panel: a skinned drawer that slides out from under the main
// window's left edge, with a macro page, a performance page and a support
// page chosen by three tabs. It edits the working record in place; the main
// window applies it.
//
// The main window owns the panel for its whole life, gives it the docked
// position (SetSlideOrigin) and starts the slides; the panel tells the main
// window when a slide has ended (WM_PANEL_SLID).
class CLeftDlg : public CSkinWindow
{
    Q_OBJECT

public:
    enum Page
    {
        kMacroPage = 0,
        kPerformancePage = 1,
        kSupportPage = 2,
        kPageCount = 3
    };
    // "BUTTON_INFO" keys of the controls that belong to no page.
    static constexpr int kFirstTab = 1;
    static constexpr int kSupportButton = 57;

    static constexpr platform::WindowTimers::TimerId kRefreshTimer = 1;
    static constexpr platform::WindowTimers::TimerId kSlideInTimer = 101;
    static constexpr platform::WindowTimers::TimerId kSlideOutTimer = 102;
    static constexpr platform::WindowTimers::TimerId kFlashPressTimer = 4096;
    static constexpr platform::WindowTimers::TimerId kFlashReleaseTimer = 4097;
    static constexpr int kSlideInStep = 4;
    static constexpr int kSlideOutStep = 5;
    static constexpr int kFlashPeriodMs = 500;

    // `owner` receives the panel's messages; the panel is a window of its own.
    CLeftDlg(PanelServices services, QWidget* owner);
    ~CLeftDlg() override;

    // The platform's initialisation: the macro list, then one refresh from
    // the working record as soon as the event loop runs.
    void OnInitDialog();

    // The docked position's top-left corner, in screen coordinates.
    void SetSlideOrigin(int x, int y);
    QPoint SlideOrigin() const { return m_origin; }
    // The panel's size when it is all out; while it slides it is narrower.
    QSize FullSize() const { return m_size; }
    void SlideIn();
    void SlideOut();
    bool IsSliding() const;
    // One tick of the slide under way (the slide timer calls it); false when
    // none runs.
    bool AdvanceSlide();
    // Ticks of the slide that ran last (or runs now).
    int SlideTicks() const { return m_slideTicks; }

    // Reloads every control from the working record.
    void RefreshPanel();
    void ShowMacroPage();
    void ShowPage(int page);
    int CurrentPage() const { return m_page; }

    // The tab, support and performance controls by "BUTTON_INFO" key.
    CBitmapBtn* Control(int key) const;
    CBitmapBtn* Tab(int page) const { return m_tabs[std::size_t(page)]; }
    PerformancePage& performancePage() { return *m_performance; }
    MacroPage& macroPage() { return *m_macros; }
    const PanelServices& services() const { return m_services; }
    // The support address from the skin, resolved against the program folder.
    QString SupportAddress() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LoadPages();
    void CreateControls();
    void OnTimer(platform::WindowTimers::TimerId id);
    void SlideStep(int offsetStep);
    void OnTabClicked(int page);
    void OnSupport();
    void PostToOwner(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);

    // Window messages.
    void OnSliderChanged(platform::WParam value, platform::LParam id);
    void OnButtonDoubleClick(platform::WParam, platform::LParam);
    void OnListPress(platform::WParam index, platform::LParam);
    void OnListRightClick(platform::WParam index, platform::LParam);
    void OnListRenamed(platform::WParam, platform::LParam);
    void OnEditMenuChoice(platform::WParam entry, platform::LParam mode);
    void OnMacroListChanged(platform::WParam, platform::LParam);

    PanelServices m_services;
    QPointer<QWidget> m_owner;
    platform::WindowTimers m_timers;

    // Main of each page, painted behind its controls; the mask shared by all.
    std::array<QPixmap, kPageCount> m_pageMain;
    std::array<SkinPictures, kPageCount> m_pagePictures;

    std::array<CBitmapBtn*, kPageCount> m_tabs{};
    CBitmapBtn* m_support = nullptr;
    std::unique_ptr<PerformancePage> m_performance;
    std::unique_ptr<MacroPage> m_macros;

    int m_page = kMacroPage;
    QSize m_size;
    QPoint m_origin;
    int m_slideOffset = 0;
    int m_visibleWidth = 0;
    int m_slideTicks = 0;
};

} // namespace q5
