#pragma once

#include "platform/busaddresses.h"
#include "platform/windowmessage.h"
#include "platform/windowtimer.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcDeviceLink)

namespace q5 {

class ImageEx;

namespace platform {
class BusEndpoint;
}

// The small modal window that plays the loading animation while the device
// host takes a saved profile over. One delay after it is shown it asks the
// host (message 1246) and closes when the host answers with 2026, which it
// acknowledges. It closes at once when no host is running then, and gives up
// when the host does not answer in time. Enter and Escape do not close it.
//
// While it is shown it is published on the window bus as "DLGLoading", the
// title the host answers to. A window runs once.
class CDlgLoading : public QDialog
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Pending,  // still waiting, or closed by something else
        Answered, // the host said it is done
        NoHost,   // no host to ask when the delay ran out
        TimedOut  // asked, but no answer within the limit
    };

    struct Timing
    {
        // From showing the window to asking the host.
        int startDelayMs = 1000;
        // From asking the host to giving up on it.
        int answerTimeoutMs = 15000;
    };

    static constexpr platform::WindowTimers::TimerId kStartTimer = 10001;
    static constexpr platform::WindowTimers::TimerId kAnswerTimer = 10002;
    static constexpr std::uint32_t kApplyRequest = platform::bus::kApplyRequest;
    static constexpr std::uint32_t kDone = platform::bus::kDeviceDone;
    // wParam of the acknowledging 2026.
    static constexpr platform::WParam kAcknowledge = platform::bus::kAcknowledge;

    static QString Title() { return platform::bus::LoadingTitle(); }
    static QString HostTitle() { return platform::bus::DeviceHostTitle(); }

    // The window is centred over `owner` (the screen without one).
    explicit CDlgLoading(QWidget* owner = nullptr);
    ~CDlgLoading() override;

    // The timing new windows start with; tests shorten it.
    static Timing DefaultTiming();
    static void SetDefaultTiming(const Timing& timing);
    // Takes effect when the window is next shown.
    void SetTiming(const Timing& timing) { m_timing = timing; }
    const Timing& timing() const { return m_timing; }

    // lParam of 1246 and of the acknowledgement; 0 unless set.
    void SetRequestParameter(platform::LParam parameter) { m_requestParameter = parameter; }
    platform::LParam requestParameter() const { return m_requestParameter; }

    // exec() returns -1 however the window closes; this says how.
    Outcome outcome() const { return m_outcome; }
    bool requestPosted() const { return m_requestPosted; }
    const ImageEx& image() const { return *m_image; }

public slots:
    // Nothing but the host (or its absence) ends the window.
    void reject() override {}

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void OnTimer(platform::WindowTimers::TimerId id);
    void OnHostDone();
    void Finish(Outcome outcome);
    void CentreOverOwner();

    std::unique_ptr<ImageEx> m_image;
    std::unique_ptr<platform::BusEndpoint> m_endpoint;
    platform::WindowTimers m_timers;
    Timing m_timing;
    platform::LParam m_requestParameter = 0;
    Outcome m_outcome = Outcome::Pending;
    bool m_started = false;
    bool m_requestPosted = false;
};

} // namespace q5
