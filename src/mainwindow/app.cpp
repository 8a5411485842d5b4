#include "mainwindow/app.h"

#include "desktop/desktoppointerwriter.h"
#include "desktop/pointerwriterchoice.h"
#include "mainwindow/programicon.h"
#include "platform/busaddresses.h"
#include "platform/singleinstance.h"
#include "platform/termination.h"
#include "platform/windowbus.h"
#include "resources/resourcepaths.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>

#include <memory>

namespace q5 {

CVELKORConfigApp::CVELKORConfigApp(AppServices services) : m_services(std::move(services)) {}

int CVELKORConfigApp::InitInstance()
{
    const QString name = m_services.instanceName.isEmpty() ? QString::fromLatin1(platform::kConfigMutexName)
                                                           : m_services.instanceName;
    const platform::SingleInstance instance(name);
    switch (instance.state()) {
    case platform::SingleInstance::State::HeldElsewhere:
        // The user asked for the window: the running one comes back.
        if (platform::WindowBus::Post(platform::bus::MainWindowTitle(), platform::bus::kShowWindow))
            qCInfo(lcMainWindow) << "already running; its window is brought back and this start ends";
        else
            qCWarning(lcMainWindow)
                << "already running, but its window could not be reached; this start ends";
        return 0;
    case platform::SingleInstance::State::Unavailable:
        // Refusing to start over a missing runtime folder would lock the user
        // out for good; running twice is the lesser harm.
        qCWarning(lcMainWindow) << "the single-instance guard is unavailable; starting anyway";
        break;
    case platform::SingleInstance::State::Held:
        break;
    }

    resources::Init();

    MainWindowServices windowServices = m_services.window;
    std::unique_ptr<PointerSettingsWriter> pointerSettings;
    if (!windowServices.pointerSettings) {
        pointerSettings = std::make_unique<LazyPointerSettingsWriter>([] {
            return platform::MakeDesktopPointerSettingsWriter(
                [](int milliseconds) { QApplication::setDoubleClickInterval(milliseconds); });
        });
        windowServices.pointerSettings = pointerSettings.get();
    }

    CVELKORConfigDlg window(std::move(windowServices));
    if (!window.DamagedSkinFile().isEmpty()) {
        const QString text = QStringLiteral("The skin file %1 is damaged or missing, so the program "
                                            "cannot show its window. Reinstall the program to repair it.")
                                 .arg(QDir::toNativeSeparators(window.DamagedSkinFile()));
        UseProgramIcon();
        if (m_services.showFatalError)
            m_services.showFatalError(text);
        else
            QMessageBox::critical(nullptr, QStringLiteral("Q5 Gaming Mouse"), text);
        return kExitDamagedSkin;
    }
    // From here on a signal ends the window's run the way message 1245 does,
    // also from inside a modal box; once the window is gone, a signal ends
    // the process as usual.
    platform::OnTerminationSignals([&window] { window.RequestEnd(CVELKORConfigDlg::EndRequester::System); });
    const auto forgetWindow = qScopeGuard([] { platform::OnTerminationSignals({}); });
    const platform::UnexpectedExitGuard exitGuard;

    if (!window.OnInitDialog() || window.endRequested())
        return 0;
    if (m_services.runMainWindow)
        m_services.runMainWindow(window);
    else
        window.exec();
    return 0;
}

} // namespace q5
