#pragma once

#include <cstdint>

// Where the engine's events go: the host's two virtual devices, or a
// recording in tests.

namespace q5::mousehost {

enum class Target : std::uint8_t
{
    Mouse,
    Keyboard,
};

struct InputEvent
{
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
};

class EventSink
{
public:
    virtual ~EventSink() = default;
    // One event; a frame ends with EV_SYN/SYN_REPORT, written by the engine.
    virtual void Write(Target target, const InputEvent& event) = 0;
};

} // namespace q5::mousehost
