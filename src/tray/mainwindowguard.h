#pragma once

#include "tray/activeprogram.h"

#include <QTimer>

namespace q5 {

// Asks the running configuration program over the window bus whether it has
// unsaved changes (kQueryUnsaved; the answer, kUnsavedState, reaches the tray
// program's title and is handed to OnUnsavedState). No program running means
// nothing to lose. A program that does not answer in time, or that runs but
// takes no message (its queue is full: frozen, stopped, busy), is taken to
// have changes: waiting costs a late switch, guessing wrong costs the user's
// work.
//
// While an answer said "unsaved" the guard looks every kWatchMs whether the
// program is still there, so a program that crashed does not hold the switch
// for ever; the program itself reports when its changes are applied. A
// question that could not be delivered is asked again then, until it is.
class MainWindowGuard : public UnsavedChangesGuard
{
    Q_OBJECT

public:
    static constexpr int kAnswerTimeoutMs = 1000;
    static constexpr int kWatchMs = 1000;

    explicit MainWindowGuard(QObject* parent = nullptr);

    void Ask(Answer answer) override;
    // A kUnsavedState message from the configuration program.
    void OnUnsavedState(bool unsaved);

private:
    void Answered(bool unsaved);

    // Posts the question; false when the program runs but could not be asked.
    bool Post(bool& running);

    Answer m_pending;
    QTimer m_answerTimer;
    QTimer m_watch;
    bool m_askAgain = false; // the last question was not delivered
};

} // namespace q5
