#pragma once

#include "public/datafolder.h"

#include <QString>

namespace q5 {

// Making a profile current from outside the configuration program (the tray
// program following the program in front, q5ctl): the same three steps as a
// choice in the profile menu followed by Apply. The management file names it, a
// running configuration program loads it (kProfileSelected) and the device
// host is asked to take it over (kApplyRequest). Qt Core only.
//
// A configuration program that runs but takes no message (its queue is full:
// it is frozen, stopped or busy) would keep showing the old profile while the
// mouse had the new one, and its next Apply would save into the wrong file:
// then the switch is not made.
struct ProfileSwitch
{
    enum class Outcome
    {
        Done,
        NotAFileName,  // the name would leave its folder: nothing written
        NoSuchProfile, // the profile list does not hold the name
        NotWritten,    // profile_manage.ini could not be written
        ProgramBusy,   // a running configuration program could not be told: nothing changed
    };

    Outcome outcome = Outcome::Done;
    bool programTold = false; // a configuration program was running and told
    bool hostAsked = false;   // the device host was found and asked

    static ProfileSwitch MakeCurrent(const DataFolder& folder, const QString& name);
};

} // namespace q5
