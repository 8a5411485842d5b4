#include "public/mousesettings.h"

#include "public/settingsrecord.h"

namespace q5 {

PointerSettingsWriter& LazyPointerSettingsWriter::Writer()
{
    if (!m_writer) {
        m_writer = m_make ? m_make() : nullptr;
        // A factory that gives nothing leaves the settings as they are.
        if (!m_writer)
            m_writer = std::make_unique<NullPointerSettingsWriter>();
    }
    return *m_writer;
}

bool RecordingPointerSettingsWriter::OpenKey(std::string_view key)
{
    const QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    for (const QString& f : failingKeys) {
        if (f == k)
            return false;
    }
    m_openKey = k;
    return true;
}

void RecordingPointerSettingsWriter::SetValue(std::string_view name, const QString& text)
{
    values.push_back({m_openKey, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), text});
}

void RecordingPointerSettingsWriter::CloseKey()
{
    m_openKey.clear();
}

PointerValues ComputePointerValues(const SettingsGroup& g)
{
    const bool accel = g.AccelerationEnabled != 0;
    PointerValues v{};
    // 32-bit arithmetic that wraps instead of overflowing, for records that
    // were never validated.
    v.doubleClickSpeed = static_cast<int>(970u - 70u * g.DoubleClickSpeed);
    v.mouseSensitivity = static_cast<int>(2u * g.MouseSensitivity);
    v.mouseSpeed = accel ? 1 : 0;
    v.mouseThreshold1 = accel ? 6 : 0;
    v.mouseThreshold2 = accel ? 10 : 0;
    v.wheelScrollLines = g.UniversalScrollEnabled != 0 ? -1 : static_cast<int>(g.WheelScrollLines);
    return v;
}

unsigned ClampDoubleClickStep(unsigned step)
{
    if (step > 10)
        return 10;
    return step == 0 ? 1 : step;
}

int ImmediateDoubleClickTime(unsigned step)
{
    return 900 - 70 * static_cast<int>(ClampDoubleClickStep(step));
}

int WriteWindowsMouseSettings(const SettingsRecord& record, PointerSettingsWriter& writer)
{
    const SettingsGroup& group = record.groups[CurrentGroupIndex(record)];
    const PointerValues v = ComputePointerValues(group);
    // The program lets the user set only the double-click time. Speed,
    // acceleration and the wheel are the desktop's own as long as the profile
    // holds the factory values; writing those would undo the user's desktop
    // settings on every apply.
    const bool ownPointer =
        group.MouseSensitivity != kFactoryMouseSensitivity || group.AccelerationEnabled != 0;
    const bool ownWheel =
        group.WheelScrollLines != kFactoryWheelScrollLines || group.UniversalScrollEnabled != 0;
    if (!writer.OpenKey(kMouseKey))
        return -1;
    writer.SetValue("DoubleClickSpeed", QString::number(v.doubleClickSpeed));
    if (ownPointer) {
        writer.SetValue("MouseSensitivity", QString::number(v.mouseSensitivity));
        writer.SetValue("MouseSpeed", QString::number(v.mouseSpeed));
        writer.SetValue("MouseThreshold1", QString::number(v.mouseThreshold1));
        writer.SetValue("MouseThreshold2", QString::number(v.mouseThreshold2));
    }
    writer.CloseKey();
    if (!ownWheel)
        return 1;
    if (!writer.OpenKey(kDesktopKey))
        return -1;
    writer.SetValue("WheelScrollLines", QString::number(v.wheelScrollLines));
    writer.CloseKey();
    return 1;
}

} // namespace q5
