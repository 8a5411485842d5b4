#pragma once

#include "desktop/kdeconfigtext.h"
#include "public/mousesettings.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace q5::platform {

// Applies the pointer settings to KDE Plasma's own files: the double-click
// time and the wheel lines to kdeglobals [KDE], the pointer speed and the
// acceleration switch to kcminputrc [Mouse], which Plasma's X11 session
// applies to every mouse; in the Wayland session KWin's pointer devices
// take them (KWinPointerDevices). Running KDE programs are told through the
// session bus, as Plasma's own settings module does. Thresholds and a wheel
// that scrolls one screen per notch have no KDE equivalent and are dropped.
class KdePointerSettingsWriter final : public PointerSettingsWriter
{
public:
    // The contract with KDE: files, groups, keys and the change signal.
    static constexpr const char* kGlobalsFile = "kdeglobals";
    static constexpr const char* kInputFile = "kcminputrc";
    static constexpr const char* kNotifyPath = "/KGlobalSettings";
    static constexpr const char* kNotifyInterface = "org.kde.KGlobalSettings";
    static constexpr const char* kNotifySignal = "notifyChange";
    // notifyChange(SettingsChanged, mouse settings).
    static constexpr int kSettingsChanged = 3;
    static constexpr int kMouseSettings = 0;

    // `configHome` holds the two files; `ownDoubleClickInterval` as for the
    // GNOME writer.
    explicit KdePointerSettingsWriter(QString configHome,
                                      std::function<void(int)> ownDoubleClickInterval = {});

    // $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
    static QString ConfigHome();

    // Fails, with a warning naming the folder, when no file can be made in
    // the configuration folder.
    bool OpenKey(std::string_view key) override;
    void SetValue(std::string_view name, const QString& text) override;
    // Writes what the key collected and tells KDE programs.
    void CloseKey() override;
    void SetDoubleClickTime(int milliseconds) override;

    // True when the last write reached both files.
    bool lastWriteComplete() const { return m_lastComplete; }

    // Sends notifyChange(SettingsChanged, mouse) on the session bus; false
    // (with a log line) when there is no session bus.
    static bool NotifyMouseSettingsChanged();

private:
    bool FolderWritable();
    bool Write(const std::vector<KdeConfigValue>& values);

    QString m_configHome;
    std::function<void(int)> m_ownInterval;
    bool m_keyOpen = false;
    std::vector<KdeConfigValue> m_pending;
    std::optional<double> m_speed;
    std::optional<bool> m_flat;
    bool m_lastComplete = true;
};

} // namespace q5::platform
