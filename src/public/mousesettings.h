#pragma once

#include <QString>

#include <string_view>
#include <utility>
#include <vector>

namespace q5 {

struct SettingsGroup;
struct SettingsRecord;

// Where the pointer settings of the current group go: a registry-like store
// of string values under two keys ("Control Panel\Mouse" and
// "Control Panel\Desktop"), plus the double-click time of the running
// session. The desktop backend maps these onto the desktop's own settings;
// tests use the recording writer.
class PointerSettingsWriter
{
public:
    virtual ~PointerSettingsWriter() = default;
    // Opens the key for writing, creating it when needed.
    virtual bool OpenKey(std::string_view key) = 0;
    virtual void SetValue(std::string_view name, const QString& text) = 0;
    virtual void CloseKey() = 0;
    virtual void SetDoubleClickTime(int milliseconds) = 0;
};

class NullPointerSettingsWriter final : public PointerSettingsWriter
{
public:
    bool OpenKey(std::string_view) override { return true; }
    void SetValue(std::string_view, const QString&) override {}
    void CloseKey() override {}
    void SetDoubleClickTime(int) override {}
};

class RecordingPointerSettingsWriter final : public PointerSettingsWriter
{
public:
    struct Value
    {
        QString key;
        QString name;
        QString text;
        bool operator==(const Value&) const = default;
    };

    bool OpenKey(std::string_view key) override;
    void SetValue(std::string_view name, const QString& text) override;
    void CloseKey() override;
    void SetDoubleClickTime(int milliseconds) override { doubleClickTimes.push_back(milliseconds); }

    // Keys named here cannot be opened, to test the failure path.
    std::vector<QString> failingKeys;
    std::vector<Value> values;
    std::vector<int> doubleClickTimes;

private:
    QString m_openKey;
};

inline constexpr std::string_view kMouseKey = "Control Panel\\Mouse";
inline constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";

// The group's values in the units of the system's pointer settings.
struct PointerValues
{
    int doubleClickSpeed; // ms, 970 - 70 * step
    int mouseSensitivity; // 2 * step
    int mouseSpeed;       // 1 with acceleration, else 0
    int mouseThreshold1;  // 6 with acceleration, else 0
    int mouseThreshold2;  // 10 with acceleration, else 0
    int wheelScrollLines; // -1 for one screen per notch
};

PointerValues ComputePointerValues(const SettingsGroup& group);

// The double-click slider's step clamped to 1..10, and the double-click time
// it applies at once: 900 - 70 * step.
unsigned ClampDoubleClickStep(unsigned step);
int ImmediateDoubleClickTime(unsigned step);

// Writes the current group's values. Returns 1, or -1 when a key could not be
// opened (values written before that stay written).
int WriteWindowsMouseSettings(const SettingsRecord& record, PointerSettingsWriter& writer);

} // namespace q5
