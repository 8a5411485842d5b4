#pragma once

#include "mousehost/eventsink.h"

#include <QString>

#include <cstdio>
#include <memory>

struct libevdev;
struct libevdev_uinput;

// The mouse and keyboard the desktop sees instead of the taken mouse, made
// through /dev/uinput. The mouse carries the taken mouse's bus, vendor and
// product, so the desktop's settings for that mouse still apply to it.

namespace q5::mousehost {

class VirtualDevices : public EventSink
{
public:
    ~VirtualDevices() override;

    // Writes the events as text lines to `path` instead of making devices:
    // for tests on machines without /dev/uinput.
    void RecordInto(const QString& path) { m_recordPath = path; }

    // Makes both devices, the mouse modelled on `source`; false with `error`
    // set when /dev/uinput cannot be used.
    bool Create(libevdev* source, QString* error);
    bool IsCreated() const { return (m_mouse && m_keyboard) || m_record; }
    void Destroy();
    QString MouseNode() const;
    QString KeyboardNode() const;

    void Write(Target target, const InputEvent& event) override;

private:
    libevdev_uinput* m_mouse = nullptr;
    libevdev_uinput* m_keyboard = nullptr;
    // The /dev/uinput descriptors behind them, which libevdev leaves to us.
    int m_mouseFd = -1;
    int m_keyboardFd = -1;
    QString m_recordPath;
    std::FILE* m_record = nullptr;
};

} // namespace q5::mousehost
