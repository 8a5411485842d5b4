// trayicon: keeps an icon in the system tray from which the configuration
// program can be opened again after it closed.
#include "platform/services.h"
#include "platform/termination.h"
#include "platform/windowbus.h"

#include "q5version.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const QString kTitle = QStringLiteral("Velkor_r7_GamingMouseTrayIcon");
const QString kProgram = QStringLiteral("q5-gaming-config");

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

// The window message that asks a window to close.
constexpr std::uint32_t kCloseMessage = 0x0010;

class TrayEndpointTarget : public QObject
{
protected:
    // The only request the tray program takes is to close, so scripts and
    // tests can end it the way they found it: by its title.
    bool event(QEvent* e) override
    {
        if (e->type() != q5::platform::WindowMessageEvent::EventType())
            return QObject::event(e);
        if (static_cast<q5::platform::WindowMessageEvent*>(e)->message() == kCloseMessage)
            QCoreApplication::quit();
        return true;
    }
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

    TrayEndpointTarget target;
    q5::platform::BusEndpoint endpoint(kTitle, &target);
    if (!endpoint.isPublished()) {
        std::fprintf(stderr, "trayicon: already running\n");
        return 0;
    }

    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("Open Gaming Mouse configuration"));
    menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    QObject::connect(open, &QAction::triggered, [] {
        const QString program = q5::platform::ProgramFolder() + kProgram;
        if (!q5::platform::StartDetached(program, {}))
            std::fprintf(stderr, "trayicon: could not start %s\n", qPrintable(program));
    });
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);

    QSystemTrayIcon tray(MouseIcon());
    tray.setToolTip(QStringLiteral("Gaming Mouse"));
    tray.setContextMenu(&menu);
    QObject::connect(&tray, &QSystemTrayIcon::activated, [open](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            open->trigger();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    else
        std::fprintf(stderr, "trayicon: no system tray on this desktop; running without an icon\n");
    return app.exec();
}
