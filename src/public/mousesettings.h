#pragma once

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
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
    // Does ahead of the first write what that write would otherwise wait
    // for; the program calls it once its window is on the screen.
    virtual void Prepare() {}
};

// Stands for a writer made only when first used or prepared: opening the
// desktop's settings store takes longer than the main window's whole first
// frame, so the program opens it after that frame.
class LazyPointerSettingsWriter final : public PointerSettingsWriter
{
public:
    using Factory = std::function<std::unique_ptr<PointerSettingsWriter>()>;
    explicit LazyPointerSettingsWriter(Factory make) : m_make(std::move(make)) {}

    bool OpenKey(std::string_view key) override { return Writer().OpenKey(key); }
    void SetValue(std::string_view name, const QString& text) override { Writer().SetValue(name, text); }
    void CloseKey() override { Writer().CloseKey(); }
    void SetDoubleClickTime(int milliseconds) override { Writer().SetDoubleClickTime(milliseconds); }
    void Prepare() override { Writer().Prepare(); }

    bool IsMade() const { return m_writer != nullptr; }

private:
    PointerSettingsWriter& Writer();

    Factory m_make;
    std::unique_ptr<PointerSettingsWriter> m_writer;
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

// What a factory profile holds for the pointer and the wheel.
inline constexpr std::uint32_t kFactoryMouseSensitivity = 5;
inline constexpr std::uint32_t kFactoryWheelScrollLines = 3;

// Writes the current group's double-click time, and its pointer speed and
// acceleration, or its wheel, only where the group holds other than the
// factory values. Returns 1, or -1 when a key could not be
// opened (values written before that stay written).
int WriteWindowsMouseSettings(const SettingsRecord& record, PointerSettingsWriter& writer);

} // namespace q5
