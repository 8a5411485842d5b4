#pragma once

#include "public/mousesettings.h"

#include <functional>
#include <memory>

namespace q5::platform {

// Applies the pointer settings to the desktop's own settings: the GNOME
// mouse schema's "speed" from MouseSensitivity, "accel-profile" from the
// acceleration switch and "double-click" from the double-click time. Values
// without a desktop equivalent (thresholds, wheel lines) are dropped. Without
// the schema the mouse key cannot be opened, so the caller sees -1 and
// nothing is written.
class DesktopPointerSettingsWriter final : public PointerSettingsWriter
{
public:
    static constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";

    // `ownDoubleClickInterval` also receives the immediate double-click time,
    // so the program's own widgets follow it at once.
    explicit DesktopPointerSettingsWriter(std::function<void(int)> ownDoubleClickInterval = {},
                                          const char* schemaId = kMouseSchema);
    ~DesktopPointerSettingsWriter() override;

    bool OpenKey(std::string_view key) override;
    void SetValue(std::string_view name, const QString& text) override;
    void CloseKey() override;
    void SetDoubleClickTime(int milliseconds) override;

    bool hasDesktopSettings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace q5::platform
