#include "panel/leftdlg.h"

#include "dialogs/editmenu.h"
#include "panel/macropage.h"
#include "panel/performancepage.h"
#include "platform/messagemap.h"
#include "public/inifile.h"
#include "public/settingsrecord.h"
#include "skin/bitmapbtn.h"
#include "skin/dmarker.h"
#include "skin/listboxex.h"
#include "skin/skinpalette.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPanel, "q5.panel", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTON_INFO");
const QString kStrings = QStringLiteral("STRING_LEFT");

// The decoration button answers a double click anywhere in this part of the
// panel, not only on its own picture.
const QRect kDecorationHotSpot(QPoint(178, 344), QPoint(221, 385));

} // namespace

CLeftDlg::CLeftDlg(PanelServices services, QWidget* owner)
    : CSkinWindow(QStringLiteral("skin_left"), owner), m_services(std::move(services)), m_owner(owner),
      m_timers([this](platform::WindowTimers::TimerId id) { OnTimer(id); }, this)
{
    setObjectName(QStringLiteral("CLeftDlg"));
    // Scripts and tests find the panel on the screen by this title.
    setWindowTitle(QStringLiteral("CLeftDlg"));
    m_performance = std::make_unique<PerformancePage>(*this, m_services);
    m_macros = std::make_unique<MacroPage>(*this, m_services, owner);
    LoadPages();
    move(0, 0);
    CreateControls();
    for (SkinPictures& pictures : m_pagePictures)
        pictures.ReleaseTemporaries();
    // Every page has the same outline; the last one loaded gives it.
    ApplyMask(m_pagePictures[kSupportPage].mask);
    for (SkinPictures& pictures : m_pagePictures)
        pictures.mask = QImage();
    ShowPage(m_page);
}

CLeftDlg::~CLeftDlg()
{
    // The pages' controls are children of this window and go with it; the
    // pages themselves must not outlive the window's members they point to.
    m_macros.reset();
    m_performance.reset();
}

void CLeftDlg::LoadPages()
{
    for (int page = 0; page < kPageCount; ++page) {
        m_pagePictures[std::size_t(page)] = Skin().LoadPictures(QStringLiteral("Screen_%1").arg(page));
        m_pageMain[std::size_t(page)] = m_pagePictures[std::size_t(page)].main;
    }
    QSize size;
    for (const SkinPictures& pictures : m_pagePictures)
        if (pictures.size.isValid())
            size = pictures.size;
    if (size.isValid()) {
        m_size = size;
        resize(size);
    } else {
        m_size = QWidget::size();
        qCWarning(lcPanel) << "no picture of the settings panel loaded; it keeps its size";
    }
}

void CLeftDlg::CreateControls()
{
    // The tabs look the same on every page: they are cut from the first one.
    const SkinPictures& first = m_pagePictures[kMacroPage];
    SkinPictures tabLooks;
    tabLooks.main = first.main;
    tabLooks.over = first.main;
    tabLooks.down = first.main;
    tabLooks.disabled = first.disabled;
    for (int page = 0; page < kPageCount; ++page) {
        const int key = kFirstTab + page;
        CBitmapBtn* tab = SkinSetup::CreateButton(this, Position(kPositions, key), tabLooks);
        tab->setObjectName(QStringLiteral("BUTTON_INFO_%1").arg(key));
        tab->setFocusPolicy(Qt::NoFocus);
        const QString text = String(kStrings, key);
        tab->SetCaption(text, 0, 0);
        tab->SetTooltipText(text, true);
        tab->SetTextColors(SkinPalette::kWhite, SkinPalette::kAccent);
        connect(tab, &CBitmapBtn::clicked, this, [this, page] { OnTabClicked(page); });
        m_tabs[std::size_t(page)] = tab;
    }

    m_performance->Build(m_pagePictures[kPerformancePage]);
    m_macros->Build(m_pagePictures[kMacroPage]);

    m_support =
        SkinSetup::CreateButton(this, Position(kPositions, kSupportButton), m_pagePictures[kSupportPage]);
    m_support->setObjectName(QStringLiteral("BUTTON_INFO_%1").arg(kSupportButton));
    m_support->setFocusPolicy(Qt::NoFocus);
    m_support->SetTooltipText(Position(kPositions, kSupportButton).text, true);
    connect(m_support, &CBitmapBtn::clicked, this, &CLeftDlg::OnSupport);
}

void CLeftDlg::OnInitDialog()
{
    m_macros->InitList();
    // The first refresh waits until the event loop runs, when the main
    // window has loaded the profile the panel shows.
    m_timers.SetTimer(kRefreshTimer, 1);
}

CBitmapBtn* CLeftDlg::Control(int key) const
{
    if (key >= kFirstTab && key < kFirstTab + kPageCount)
        return m_tabs[std::size_t(key - kFirstTab)];
    if (key == kSupportButton)
        return m_support;
    return m_performance->Button(key);
}

void CLeftDlg::SetSlideOrigin(int x, int y)
{
    m_origin = QPoint(x, y);
}

void CLeftDlg::SlideIn()
{
    m_timers.KillTimer(kSlideOutTimer);
    m_slideOffset = m_size.width();
    m_visibleWidth = 0;
    m_slideTicks = 0;
    m_timers.SetTimer(kSlideInTimer, 1);
}

void CLeftDlg::SlideOut()
{
    m_timers.KillTimer(kSlideInTimer);
    m_slideOffset = 0;
    m_visibleWidth = m_size.width();
    m_slideTicks = 0;
    m_timers.SetTimer(kSlideOutTimer, 1);
}

bool CLeftDlg::IsSliding() const
{
    return m_timers.IsActive(kSlideInTimer) || m_timers.IsActive(kSlideOutTimer);
}

void CLeftDlg::SlideStep(int offsetStep)
{
    ++m_slideTicks;
    // The right edge stays under the main window while the width changes, so
    // the panel grows out from under it. A window cannot be 0 wide; one
    // column hidden under the main window is the same to the eye.
    setGeometry(m_origin.x() + m_slideOffset, m_origin.y(), std::max(m_visibleWidth, 1), m_size.height());
    if (!isVisible())
        show();
    m_slideOffset += offsetStep;
    m_visibleWidth -= offsetStep;
}

bool CLeftDlg::AdvanceSlide()
{
    if (m_timers.IsActive(kSlideInTimer)) {
        SlideStep(-kSlideInStep);
        if (m_slideOffset <= 0) {
            m_visibleWidth = m_size.width();
            m_timers.KillTimer(kSlideInTimer);
            PostToOwner(WM_PANEL_SLID, 0, kPanelSlidIn);
        }
        return true;
    }
    if (m_timers.IsActive(kSlideOutTimer)) {
        SlideStep(kSlideOutStep);
        if (m_slideOffset >= m_size.width()) {
            m_timers.KillTimer(kSlideOutTimer);
            PostToOwner(WM_PANEL_SLID, 0, kPanelSlidOut);
        }
        return true;
    }
    return false;
}

void CLeftDlg::OnTimer(platform::WindowTimers::TimerId id)
{
    switch (id) {
    case kRefreshTimer:
        m_timers.KillTimer(kRefreshTimer);
        RefreshPanel();
        break;
    case kSlideInTimer:
    case kSlideOutTimer:
        AdvanceSlide();
        break;
    case kFlashPressTimer:
        m_performance->ShowDecorationPressed(true);
        m_timers.KillTimer(kFlashPressTimer);
        m_timers.SetTimer(kFlashReleaseTimer, kFlashPeriodMs);
        break;
    case kFlashReleaseTimer:
        m_performance->ShowDecorationPressed(false);
        m_timers.KillTimer(kFlashReleaseTimer);
        break;
    default:
        break;
    }
}

void CLeftDlg::PostToOwner(std::uint32_t message, platform::WParam wParam, platform::LParam lParam)
{
    if (m_owner)
        platform::PostWindowMessage(m_owner, message, wParam, lParam);
}

void CLeftDlg::RefreshPanel()
{
    qCDebug(lcPanel) << "panel controls reloaded from group" << CurrentGroupIndex(*m_services.working) + 1;
    m_performance->RefreshPolling();
    ShowPage(m_page);
    m_macros->LoadAndRebuild();
    m_performance->RefreshColours();
    m_performance->RefreshSliders();
    m_performance->RefreshLedSwitches();
    m_performance->RefreshResolutionCaptions();
    m_performance->RefreshStageChoice();
}

void CLeftDlg::ShowMacroPage()
{
    ShowPage(kMacroPage);
}

void CLeftDlg::ShowPage(int page)
{
    if (page < 0 || page >= kPageCount)
        return;
    m_page = page;
    for (QWidget* control : m_macros->Controls())
        control->setVisible(page == kMacroPage);
    for (QWidget* control : m_performance->Controls())
        control->setVisible(page == kPerformancePage);
    m_support->setVisible(page == kSupportPage);
    for (int p = 0; p < kPageCount; ++p) {
        CBitmapBtn* tab = m_tabs[std::size_t(p)];
        if (p == page)
            tab->SetTextColors(SkinPalette::kAccent, SkinPalette::kAccent);
        else
            tab->SetTextColors(SkinPalette::kWhite, SkinPalette::kAccent);
        tab->update();
    }
    SetBackground(m_pageMain[std::size_t(page)]);
}

void CLeftDlg::OnTabClicked(int page)
{
    ShowPage(page);
    if (page == kPerformancePage) {
        m_performance->RefreshColours();
        m_performance->RefreshResolutionCaptions();
    }
    update();
}

QString CLeftDlg::SupportAddress() const
{
    const CIniFile strings(Skin().SkinFolder() + QStringLiteral("string.ini"));
    const QString address =
        strings.GetString(QStringLiteral("LINKS"), QStringLiteral("Support"), QString()).trimmed();
    if (address.isEmpty())
        return address;
    const QUrl url(address);
    // "https:…", "mailto:…": as it stands. Anything else is a page shipped
    // with the program, with an optional "#section".
    if (url.isValid() && url.scheme().size() > 1)
        return address;
    const QString path = address.section(u'#', 0, 0);
    const QString fragment = address.section(u'#', 1);
    QUrl local = QUrl::fromLocalFile(path.startsWith(u'/') ? path : m_services.programFolder + path);
    if (!fragment.isEmpty())
        local.setFragment(fragment);
    return local.toString();
}

void CLeftDlg::OnSupport()
{
    const QString address = SupportAddress();
    if (address.isEmpty()) {
        qCWarning(lcPanel) << "the skin names no support address ([LINKS] Support of string.ini)";
        return;
    }
    if (!m_services.openWithDesktop || !m_services.openWithDesktop(address))
        qCWarning(lcPanel).noquote() << "the support page" << address << "did not open";
}

bool CLeftDlg::event(QEvent* event)
{
    static const platform::MessageMap<CLeftDlg> map{
        {WM_MARKER_CHANGED, &CLeftDlg::OnSliderChanged},
        {WM_BUTTON_DBLCLK, &CLeftDlg::OnButtonDoubleClick},
        {WM_LISTBOX_LBUTTONDOWN, &CLeftDlg::OnListPress},
        {WM_LISTBOX_RBUTTONUP, &CLeftDlg::OnListRightClick},
        {WM_LISTBOX_RENAMED, &CLeftDlg::OnListRenamed},
        {WM_MACROLIST_CHANGED, &CLeftDlg::OnMacroListChanged},
        {WM_EDITMENU_CHOICE, &CLeftDlg::OnEditMenuChoice},
    };
    if (map.Dispatch(this, event))
        return true;
    return CSkinWindow::event(event);
}

void CLeftDlg::OnSliderChanged(platform::WParam value, platform::LParam id)
{
    m_performance->OnSliderChanged(value, id);
}

void CLeftDlg::OnButtonDoubleClick(platform::WParam, platform::LParam)
{
    // A double click on a skinned button is an ordinary click here.
}

void CLeftDlg::OnListPress(platform::WParam index, platform::LParam)
{
    m_macros->OnListPress(int(index));
}

void CLeftDlg::OnListRightClick(platform::WParam index, platform::LParam)
{
    m_macros->OnListRightClick(int(index));
}

void CLeftDlg::OnListRenamed(platform::WParam, platform::LParam)
{
    m_macros->OnListRenamed();
}

void CLeftDlg::OnEditMenuChoice(platform::WParam entry, platform::LParam mode)
{
    m_macros->OnEditMenuChoice(int(entry), int(mode));
}

void CLeftDlg::OnMacroListChanged(platform::WParam, platform::LParam)
{
    m_macros->OnMacroListChanged();
}

void CLeftDlg::keyPressEvent(QKeyEvent* event)
{
    // The panel never closes by keyboard.
    if (!SwallowEndKeys(event))
        CSkinWindow::keyPressEvent(event);
}

void CLeftDlg::closeEvent(QCloseEvent* event)
{
    // Only the main window slides the panel away; the window system's close
    // would leave the main window believing it is out.
    event->ignore();
}

void CLeftDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && kDecorationHotSpot.contains(event->position().toPoint())) {
        m_timers.KillTimer(kFlashPressTimer);
        m_timers.KillTimer(kFlashReleaseTimer);
        m_timers.SetTimer(kFlashPressTimer, kFlashPeriodMs);
    }
    CSkinWindow::mouseDoubleClickEvent(event);
}

} // namespace q5
