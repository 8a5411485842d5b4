#include "tray/mousechoices.h"

#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "public/datafolder.h"
#include "public/devicestate.h"
#include "public/hostsettings.h"

#include <QStringList>

namespace q5 {

std::vector<MouseChoiceEntry> MouseChoiceEntries(const DataFolder& folder)
{
    const QString use = HostSettings(folder).Use();
    std::vector<MouseChoiceEntry> entries;
    entries.push_back(
        {QStringLiteral("Every mouse with side buttons"), hostsettings::kAuto, use == hostsettings::kAuto});
    const HostReport report = ReadHostReport(folder.root() + devicestate::FileName());
    QStringList listed;
    bool chosenListed = use == hostsettings::kAuto;
    for (const SeenMouse& m : report.mice) {
        if (m.name.isEmpty() || listed.contains(m.name))
            continue;
        listed << m.name;
        entries.push_back({QStringLiteral("%1 (%2)").arg(m.name, m.id), m.name, m.name == use});
        chosenListed = chosenListed || m.name == use;
    }
    // A chosen mouse that is not plugged in stays visible, so the choice can
    // be seen and changed back.
    if (!chosenListed)
        entries.push_back({QStringLiteral("%1 (not connected)").arg(use), use, true});
    if (report.kind.isEmpty())
        entries.push_back({QStringLiteral("No device host has reported any mouse"), QString(), false});
    return entries;
}

bool ChooseMouse(const DataFolder& folder, const QString& value)
{
    if (!HostSettings(folder).SetUse(value))
        return false;
    platform::WindowBus::Post(platform::bus::DeviceHostTitle(), platform::bus::kHostSettingsChanged);
    return true;
}

} // namespace q5
