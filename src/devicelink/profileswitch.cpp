#include "devicelink/profileswitch.h"

#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "public/inifile.h"
#include "public/profilemanage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfileSwitch, "q5.devicelink.switch", QtWarningMsg)

namespace q5 {

ProfileSwitch ProfileSwitch::MakeCurrent(const DataFolder& folder, const QString& name)
{
    ProfileSwitch result;
    if (!IsSafeFileName(name)) {
        result.outcome = Outcome::NotAFileName;
        return result;
    }
    QStringList names;
    GetProfileList(names, folder);
    if (!names.contains(name)) {
        result.outcome = Outcome::NoSuchProfile;
        return result;
    }
    if (!CIniFile(folder.profileManagePath())
             .WriteString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"), name)) {
        qCWarning(lcProfileSwitch) << "the current profile could not be set to" << name;
        result.outcome = Outcome::NotWritten;
        return result;
    }
    namespace bus = platform::bus;
    result.programTold = platform::WindowBus::Post(bus::MainWindowTitle(), bus::kProfileSelected, 0, 0);
    result.hostAsked = platform::WindowBus::Post(bus::DeviceHostTitle(), bus::kApplyRequest, 0, 0);
    qCInfo(lcProfileSwitch) << "profile" << name << "made current; program told:" << result.programTold
                            << "host asked:" << result.hostAsked;
    return result;
}

} // namespace q5
