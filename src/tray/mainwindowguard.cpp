#include "tray/mainwindowguard.h"

#include "platform/busaddresses.h"
#include "platform/windowbus.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGuard, "q5.tray.guard", QtWarningMsg)

namespace q5 {

namespace bus = platform::bus;

MainWindowGuard::MainWindowGuard(QObject* parent) : UnsavedChangesGuard(parent)
{
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kAnswerTimeoutMs);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        const bool running = platform::WindowBus::Find(bus::MainWindowTitle());
        if (running)
            qCWarning(lcGuard) << "the configuration program did not say whether it has unsaved changes;"
                               << "the switch waits";
        Answered(running);
    });
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (!platform::WindowBus::Find(bus::MainWindowTitle())) {
            m_watch.stop();
            m_askAgain = false;
            emit cleared();
            return;
        }
        // Delivered now, the answer comes as a kUnsavedState of its own.
        bool running = true;
        if (m_askAgain && !m_pending && Post(running))
            m_askAgain = false;
    });
}

bool MainWindowGuard::Post(bool& running)
{
    using Result = platform::WindowBus::PostResult;
    const Result result = platform::WindowBus::TryPost(bus::MainWindowTitle(), bus::kQueryUnsaved, 0, 0);
    running = result != Result::NoWindow &&
              (result != Result::Failed || platform::WindowBus::Find(bus::MainWindowTitle()));
    return result == Result::Delivered;
}

void MainWindowGuard::Ask(Answer answer)
{
    bool running = false;
    if (!Post(running)) {
        if (running) {
            // Taken for "no changes", the switch would load another profile
            // into a program that cannot even be told.
            if (!std::exchange(m_askAgain, true))
                qCWarning(lcGuard) << "the configuration program takes no messages; the switch waits";
        }
        m_pending = std::move(answer);
        Answered(running);
        return;
    }
    m_pending = std::move(answer);
    m_answerTimer.start();
}

void MainWindowGuard::OnUnsavedState(bool unsaved)
{
    m_askAgain = false;
    if (m_pending) {
        m_answerTimer.stop();
        Answered(unsaved);
        return;
    }
    if (!unsaved) {
        m_watch.stop();
        emit cleared();
    }
}

void MainWindowGuard::Answered(bool unsaved)
{
    if (unsaved)
        m_watch.start();
    else
        m_watch.stop();
    // Taken out first: the answer may ask again.
    const Answer answer = std::exchange(m_pending, nullptr);
    if (answer)
        answer(unsaved);
}

} // namespace q5
