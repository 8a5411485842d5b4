#pragma once

#include <QString>

namespace q5::platform {

// The name the configuration program guards itself with.
inline constexpr const char* kConfigMutexName = "VELKOR_MOUSE_CONFIG_MUTEX";

// A named guard held for the life of the object: an exclusive flock on a
// lock file in a private runtime folder. The kernel lets it go when the
// process ends in any way, so a crash never leaves the program locked out.
class SingleInstance
{
public:
    enum class State
    {
        Held,          // this object holds the name
        HeldElsewhere, // another holder has it, in this process or another
        Unavailable,   // no safe folder or lock file; nothing can be said
    };

    explicit SingleInstance(const QString& name = QString::fromLatin1(kConfigMutexName));
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State state() const { return m_state; }
    bool isHeld() const { return m_state == State::Held; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace q5::platform
