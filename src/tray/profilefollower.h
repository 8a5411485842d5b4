#pragma once

#include "devicelink/profileswitch.h"
#include "public/datafolder.h"
#include "public/processfacts.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace q5 {

class ActiveProgramSource;
class UnsavedChangesGuard;

// The profile follows the program in front: a window of a program linked to a
// profile (app_profiles.ini, by the most specific rule that matches) makes
// that profile current; a window of any
// other program brings back the profile that was current before the first
// such switch.
//
// A window must stay in front for kDebounceMs before anything switches, so
// alt-tabbing past a game does not reprogram the mouse on the way. Nothing
// switches while the configuration program holds unsaved changes; the switch
// is held and decided anew, for whatever is in front then, once the guard
// reports them applied or the program gone. When the user chose another
// profile meanwhile, leaving the linked program does not undo that choice.
class ProfileFollower : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 300;
    // How soon a switch the configuration program could not be told of is
    // decided again.
    static constexpr int kRetryMs = 1000;
    // Makes a profile current, tells the configuration program and asks the
    // device host (ProfileSwitch::MakeCurrent).
    using Activate = std::function<ProfileSwitch::Outcome(const QString& profile)>;

    ProfileFollower(DataFolder folder, ActiveProgramSource& source, UnsavedChangesGuard& guard,
                    Activate activate, QObject* parent = nullptr);

    // The profile to come back to, empty when no switch is in force.
    const QString& restoreProfile() const { return m_restore; }
    // A switch waits for the configuration program's changes.
    bool holding() const { return m_holding; }

signals:
    // After each decision, for tests and the benchmark: the profile made
    // current, or empty when nothing switched.
    void decided(const QString& profile);

private:
    void OnActiveProgram(const ProcessFacts& program);
    void Decide();
    void Carry(const QString& target);

    DataFolder m_folder;
    UnsavedChangesGuard& m_guard;
    Activate m_activate;
    QTimer m_debounce;
    QTimer m_retry;
    ProcessFacts m_candidate;
    QString m_restore;
    QString m_switchedTo;
    bool m_holding = false;
    // Counts decisions, so an answer about unsaved changes that arrives after
    // a newer one began is dropped.
    quint64 m_decision = 0;
};

} // namespace q5
