#pragma once

#include "public/processfacts.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace q5 {

// Where the tray program learns which program the user works in. One source
// per kind of desktop; the tray program picks the one that runs.
class ActiveProgramSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts watching; false, with a log line, when there is nothing to watch.
    virtual bool Start() = 0;

    // Why the last Start() failed, in words for the user's log.
    const QString& whyNot() const { return m_whyNot; }

signals:
    // What tells the program whose window is now in front (its executable,
    // command line, environment, window class); empty when no window is
    // active or nothing of it can be told.
    void activeProgramChanged(const q5::ProcessFacts& program);

protected:
    // For Start(): records the reason and returns false.
    bool Refuse(const QString& why)
    {
        m_whyNot = why;
        return false;
    }

    // Reports the program now in front, unless it is the one reported last:
    // focus that comes back to the same program is no change. `desktop` names
    // the source in the debug log.
    void Announce(const ProcessFacts& program, const char* desktop);

private:
    QString m_whyNot;
    std::optional<ProcessFacts> m_last;
};

// Whether the configuration program holds changes the user has not applied.
// A switch loads another profile into it and would throw them away.
class UnsavedChangesGuard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    using Answer = std::function<void(bool unsaved)>;

    // Calls `answer` once, at once or later.
    virtual void Ask(Answer answer) = 0;

signals:
    // The changes an earlier answer reported are applied, or the program is
    // gone: a held switch may go ahead.
    void cleared();
};

} // namespace q5
