#include "devicelink/dlgloading.h"

#include "platform/windowbus.h"
#include "skin/imageex.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

Q_LOGGING_CATEGORY(lcDeviceLink, "q5.devicelink", QtInfoMsg)

namespace q5 {

namespace {

CDlgLoading::Timing& SharedDefaultTiming()
{
    static CDlgLoading::Timing timing;
    return timing;
}

bool IsEnterOrEscape(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

CDlgLoading::CDlgLoading(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_image(std::make_unique<ImageEx>(QStringLiteral("GIF"), QStringLiteral("GIF2"))),
      m_timers([this](platform::WindowTimers::TimerId id) { OnTimer(id); }), m_timing(DefaultTiming())
{
    setObjectName(QStringLiteral("CDlgLoading"));
    setWindowTitle(Title());
    setModal(true);
    // The animation's transparent colour shows what lies behind the window;
    // nothing but the animation is drawn.
    setAttribute(Qt::WA_TranslucentBackground);
    // A missing animation has already been logged by ImageEx; the window then
    // takes the size it reports and still does its work.
    resize(m_image->GetWidth(), m_image->GetHeight());
    CentreOverOwner();
}

CDlgLoading::~CDlgLoading()
{
    m_endpoint.reset();
    // Stops the animation thread before the window it draws on goes.
    m_image.reset();
}

CDlgLoading::Timing CDlgLoading::DefaultTiming()
{
    return SharedDefaultTiming();
}

void CDlgLoading::SetDefaultTiming(const Timing& timing)
{
    SharedDefaultTiming() = timing;
}

void CDlgLoading::CentreOverOwner()
{
    QRect area;
    if (QWidget* owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void CDlgLoading::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    CentreOverOwner();
    m_image->StartAnimation(this, 0, 0);

    m_endpoint = std::make_unique<platform::BusEndpoint>(Title(), this);
    if (!m_endpoint->isPublished())
        qCWarning(lcDeviceLink) << "cannot publish" << Title()
                                << "; the device host will not reach this window";
    m_timers.SetTimer(kStartTimer, m_timing.startDelayMs);
}

void CDlgLoading::hideEvent(QHideEvent* event)
{
    // The title is published only while the window is open. A window
    // manager that hides the window with its minimised owner has not closed
    // it: the wait goes on.
    if (!event->spontaneous()) {
        m_endpoint.reset();
        m_timers.KillTimer(kStartTimer);
        m_timers.KillTimer(kAnswerTimer);
    }
    QDialog::hideEvent(event);
}

void CDlgLoading::OnTimer(platform::WindowTimers::TimerId id)
{
    m_timers.KillTimer(id);
    if (id == kStartTimer) {
        if (!platform::WindowBus::Find(HostTitle())) {
            qCInfo(lcDeviceLink) << "no device host is running; the profile was not handed over";
            Finish(Outcome::NoHost);
            return;
        }
        if (!platform::WindowBus::Post(HostTitle(), kApplyRequest, 0, m_requestParameter)) {
            qCWarning(lcDeviceLink) << "the device host could not be asked to take the profile over";
            Finish(Outcome::NoHost);
            return;
        }
        m_requestPosted = true;
        m_timers.SetTimer(kAnswerTimer, m_timing.answerTimeoutMs);
    } else if (id == kAnswerTimer) {
        qCWarning(lcDeviceLink).nospace() << "the mouse did not answer within " << m_timing.answerTimeoutMs
                                          << " ms; closing the loading window";
        Finish(Outcome::TimedOut);
    }
}

void CDlgLoading::OnHostDone()
{
    if (platform::WindowBus::Find(HostTitle()))
        platform::WindowBus::Post(HostTitle(), kDone, kAcknowledge, m_requestParameter);
    Finish(Outcome::Answered);
}

void CDlgLoading::Finish(Outcome outcome)
{
    if (m_outcome != Outcome::Pending)
        return;
    m_outcome = outcome;
    done(-1);
}

bool CDlgLoading::event(QEvent* event)
{
    if (event->type() == platform::WindowMessageEvent::EventType()) {
        const auto* message = static_cast<const platform::WindowMessageEvent*>(event);
        // A late answer, queued before the window closed, belongs to no one.
        if (message->message() == kDone && m_started && m_outcome == Outcome::Pending)
            OnHostDone();
        return true;
    }
    return QDialog::event(event);
}

void CDlgLoading::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgLoading::keyReleaseEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event)) {
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

} // namespace q5
