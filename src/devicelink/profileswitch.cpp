#include "devicelink/profileswitch.h"

#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "public/datafiles.h"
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
    const QString before = CurrentProfileName(folder);
    if (!datafiles::WriteCurrentProfile(folder, name)) {
        qCWarning(lcProfileSwitch) << "the current profile could not be set to" << name;
        result.outcome = Outcome::NotWritten;
        return result;
    }
    namespace bus = platform::bus;
    // The program reads the current profile when the message arrives, so it is
    // written first, and taken back when the message cannot be delivered.
    const auto told = platform::WindowBus::TryPost(bus::MainWindowTitle(), bus::kProfileSelected, 0, 0);
    if (told == platform::WindowBus::PostResult::Busy ||
        (told == platform::WindowBus::PostResult::Failed &&
         platform::WindowBus::Find(bus::MainWindowTitle()))) {
        if (!datafiles::WriteCurrentProfile(folder, before))
            qCWarning(lcProfileSwitch) << "the current profile could not be set back to" << before;
        qCWarning(lcProfileSwitch) << "the configuration program takes no messages; profile" << name
                                   << "is not made current";
        result.outcome = Outcome::ProgramBusy;
        return result;
    }
    result.programTold = told == platform::WindowBus::PostResult::Delivered;
    result.hostAsked = platform::WindowBus::Post(bus::DeviceHostTitle(), bus::kApplyRequest, 0, 0);
    qCInfo(lcProfileSwitch) << "profile" << name << "made current; program told:" << result.programTold
                            << "host asked:" << result.hostAsked;
    return result;
}

} // namespace q5
