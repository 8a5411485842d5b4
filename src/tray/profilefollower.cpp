#include "tray/profilefollower.h"

#include "public/applinks.h"
#include "public/profilemanage.h"
#include "tray/activeprogram.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFollower, "q5.tray.follow", QtWarningMsg)

namespace q5 {

ProfileFollower::ProfileFollower(DataFolder folder, ActiveProgramSource& source, UnsavedChangesGuard& guard,
                                 Activate activate, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_guard(guard), m_activate(std::move(activate))
{
    m_debounce.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, and a window in front for
    // 290 ms would switch.
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &ProfileFollower::Decide);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &ProfileFollower::Decide);
    connect(&source, &ActiveProgramSource::activeProgramChanged, this, &ProfileFollower::OnActiveProgram);
    connect(&m_guard, &UnsavedChangesGuard::cleared, this, [this] {
        if (!m_holding)
            return;
        m_holding = false;
        Decide();
    });
}

void ProfileFollower::OnActiveProgram(const ProcessFacts& program)
{
    m_retry.stop();
    m_candidate = program;
    ++m_decision;
    m_debounce.start();
}

void ProfileFollower::Decide()
{
    m_retry.stop();
    ++m_decision;
    const AppLinks links(m_folder);
    // Read at every decision, so the tray menu, q5ctl and the dialog need not
    // tell the tray program about changes, and nothing runs while idle.
    if (!links.FollowProgramInFront()) {
        emit decided(QString());
        return;
    }
    const QString current = CurrentProfileName(m_folder);
    const std::optional<QString> linked =
        m_candidate.isEmpty() ? std::nullopt : links.ProfileFor(m_candidate);
    QString target;
    if (linked) {
        QStringList names;
        GetProfileList(names, m_folder);
        if (!names.contains(*linked))
            qCWarning(lcFollower) << m_candidate.executable << m_candidate.commandLine.value(0)
                                  << "is linked to" << *linked << "which is no profile";
        else if (*linked != current)
            target = *linked;
    } else if (!m_restore.isEmpty()) {
        if (current == m_switchedTo) {
            target = m_restore;
        } else {
            // The user chose another profile while the linked program was in
            // front; that choice stands.
            m_restore.clear();
            m_switchedTo.clear();
        }
    }
    if (target.isEmpty()) {
        emit decided(QString());
        return;
    }
    const quint64 decision = m_decision;
    m_guard.Ask([this, decision, target, current](bool unsaved) {
        if (decision != m_decision)
            return; // a newer window came to the front meanwhile
        if (unsaved) {
            qCInfo(lcFollower) << "switch to" << target << "waits for unsaved changes";
            m_holding = true;
            emit decided(QString());
            return;
        }
        // The profile of the desktop is the one current before the first
        // switch, not any linked one passed on the way.
        if (m_restore.isEmpty())
            m_restore = current;
        Carry(target);
    });
}

void ProfileFollower::Carry(const QString& target)
{
    const ProfileSwitch::Outcome outcome = m_activate(target);
    if (outcome == ProfileSwitch::Outcome::ProgramBusy) {
        // Not made: the program could not be told to load it. Decided anew
        // soon, for whatever is in front then.
        qCInfo(lcFollower) << "switch to" << target << "waits for the configuration program to take messages";
        m_retry.start();
        emit decided(QString());
        return;
    }
    if (outcome != ProfileSwitch::Outcome::Done) {
        qCWarning(lcFollower) << "profile" << target << "could not be made current";
        emit decided(QString());
        return;
    }
    if (target == m_restore) {
        m_restore.clear();
        m_switchedTo.clear();
    } else {
        m_switchedTo = target;
    }
    emit decided(target);
}

} // namespace q5
