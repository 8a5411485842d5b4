// trayicon: keeps an icon in the system tray from which the configuration
// program can be opened again after it closed, and makes the profile follow
// the program in front.
#include "devicelink/profileswitch.h"
#include "platform/busaddresses.h"
#include "platform/followstatus.h"
#include "platform/services.h"
#include "platform/termination.h"
#include "platform/windowbus.h"
#include "public/applinks.h"
#include "tray/mainwindowguard.h"
#include "tray/mousechoices.h"
#include "tray/profilefollower.h"
#include "tray/sourcechoice.h"

#include "q5version.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

namespace bus = q5::platform::bus;

const QString kProgram = QStringLiteral("q5-gaming-config");
// How often the program looks for a tray while there is none.
constexpr int kTrayLookMs = 2000;

// Drawn rather than loaded, so the tray program needs nothing beside it.
QIcon MouseIcon()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(16, 6, 32, 52), 16, 16);
    p.fillPath(body, QColor(0x1E, 0x1E, 0x24));
    p.setPen(QPen(QColor(0xB7, 0x22, 0x86), 3));
    p.drawPath(body);
    p.drawLine(QPointF(32, 8), QPointF(32, 26));
    p.setBrush(QColor(0xB7, 0x22, 0x86));
    p.drawRoundedRect(QRectF(29.5, 14, 5, 9), 2, 2);
    return QIcon(pm);
}

class TrayEndpointTarget : public QObject
{
public:
    explicit TrayEndpointTarget(q5::MainWindowGuard& guard) : m_guard(guard) {}

protected:
    // A request to close, so scripts and tests can end the tray program the
    // way they found it: by its title; and the configuration program's word
    // about its unsaved changes.
    bool event(QEvent* e) override
    {
        if (e->type() != q5::platform::WindowMessageEvent::EventType())
            return QObject::event(e);
        const auto* m = static_cast<q5::platform::WindowMessageEvent*>(e);
        if (m->message() == bus::kClose)
            QCoreApplication::quit();
        else if (m->message() == bus::kUnsavedState)
            m_guard.OnUnsavedState(m->wParam() != 0);
        return true;
    }

private:
    q5::MainWindowGuard& m_guard;
};

} // namespace

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: trayicon\nKeeps the gaming mouse's icon in the system tray; its menu opens the\n"
                "configuration program again. Ends on SIGTERM, SIGINT or its menu's Quit.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("trayicon %s\n", Q5_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trayicon"));
    QApplication::setApplicationVersion(QStringLiteral(Q5_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    q5::platform::QuitOnTerminationSignals();

    q5::MainWindowGuard guard;
    TrayEndpointTarget target(guard);
    q5::platform::BusEndpoint endpoint(bus::TrayTitle(), &target);
    if (!endpoint.isPublished()) {
        std::fprintf(stderr, "trayicon: already running\n");
        return 0;
    }

    const q5::DataFolder folder(q5::DataFolder::DefaultRoot());
    const q5::SessionFacts session = q5::SessionFacts::FromEnvironment();
    q5::SessionActiveProgram source(q5::SourceOrder(session));
    q5::ProfileFollower follower(folder, source, guard, [&folder](const QString& profile) {
        return q5::ProfileSwitch::MakeCurrent(folder, profile).outcome;
    });
    // Where nothing tells the window in front the icon still works; only the
    // following does not, which the user learns here and from q5ctl.
    QString why;
    if (!source.Start()) {
        why = QStringLiteral("profiles cannot follow the program in front: ") + source.whyNot();
    } else if (session.wayland && source.running() == q5::SourceKind::X11 && !source.passedOver().isEmpty()) {
        // On a Wayland desktop X11 sees only the programs under XWayland:
        // the user should learn why the others do not switch profiles.
        why = QStringLiteral("only programs under XWayland can switch profiles: ") + source.passedOver();
    }
    if (why.isEmpty()) {
        q5::platform::ClearFollowProblem();
    } else {
        std::fprintf(stderr, "trayicon: %s\n", qPrintable(why));
        if (!q5::platform::WriteFollowProblem(why))
            std::fprintf(stderr, "trayicon: could not keep that reason for q5ctl\n");
    }
    // What it said holds only while it runs.
    const auto forget = qScopeGuard([] { q5::platform::ClearFollowProblem(); });

    QSystemTrayIcon tray(MouseIcon());
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("Open Gaming Mouse configuration"));
    QAction* follow = menu.addAction(QStringLiteral("Switch profiles with the program in front"));
    follow->setCheckable(true);
    follow->setChecked(q5::AppLinks(folder).FollowProgramInFront());
    // Filled each time it opens: the mice come and go.
    QMenu* mice = menu.addMenu(QStringLiteral("Mouse"));
    QObject::connect(mice, &QMenu::aboutToShow, [&] {
        mice->clear();
        for (const q5::MouseChoiceEntry& entry : q5::MouseChoiceEntries(folder)) {
            QAction* action = mice->addAction(entry.label);
            action->setEnabled(!entry.value.isEmpty());
            action->setCheckable(!entry.value.isEmpty());
            action->setChecked(entry.checked);
            QObject::connect(action, &QAction::triggered, [&, value = entry.value] {
                if (q5::ChooseMouse(folder, value))
                    return;
                tray.showMessage(QStringLiteral("Gaming Mouse"),
                                 QStringLiteral("The choice could not be saved in %1").arg(folder.root()),
                                 QSystemTrayIcon::Warning);
                std::fprintf(stderr, "trayicon: could not save the mouse choice in %s\n",
                             qPrintable(folder.root()));
            });
        }
    });
    menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    QObject::connect(open, &QAction::triggered, [] {
        const QString program = q5::platform::ProgramFolder() + kProgram;
        if (!q5::platform::StartDetached(program, {}))
            std::fprintf(stderr, "trayicon: could not start %s\n", qPrintable(program));
    });
    QObject::connect(follow, &QAction::toggled, [&](bool on) {
        if (q5::AppLinks(folder).SetFollowProgramInFront(on))
            return;
        // The menu must not show a choice that is not kept.
        const QSignalBlocker block(follow);
        follow->setChecked(!on);
        tray.showMessage(QStringLiteral("Gaming Mouse"),
                         QStringLiteral("The setting could not be saved in %1").arg(folder.root()),
                         QSystemTrayIcon::Warning);
        std::fprintf(stderr, "trayicon: could not save the setting in %s\n", qPrintable(folder.root()));
    });
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);

    tray.setToolTip(QStringLiteral("Gaming Mouse"));
    tray.setContextMenu(&menu);
    QObject::connect(&tray, &QSystemTrayIcon::activated, [open](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            open->trigger();
    });
    // Started with the session, the program may come up before the panel that
    // holds the tray: it looks again, slowly, until a tray is there.
    QTimer trayWatch;
    trayWatch.setInterval(kTrayLookMs);
    QObject::connect(&trayWatch, &QTimer::timeout, [&] {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return;
        trayWatch.stop();
        tray.show();
        std::fprintf(stderr, "trayicon: a system tray appeared; the icon is shown\n");
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray.show();
    } else {
        std::fprintf(stderr,
                     "trayicon: no system tray on this desktop yet; the icon follows when one appears\n");
        trayWatch.start();
    }
    return app.exec();
}
