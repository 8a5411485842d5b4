// q5ctl profile use, link, unlink and links: switching profiles from the
// command line and the links between programs and profiles.
#include "cli/cli.h"

#include "devicelink/profileswitch.h"
#include "platform/busaddresses.h"
#include "platform/followstatus.h"
#include "platform/termination.h"
#include "platform/windowbus.h"
#include "public/applinks.h"
#include "public/profilemanage.h"

#include <QFileInfo>
#include <QTimer>

namespace q5::cli {
namespace {

namespace bus = platform::bus;

// How long `profile use` waits for the device host. The host answers within
// a fraction of a second; a key binding should not hang much longer.
constexpr int kHostAnswerMs = 2000;

// Waits for the device host's "done", sent to the loading window's title.
class HostAnswer : public QObject
{
public:
    bool answered = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != platform::WindowMessageEvent::EventType())
            return QObject::event(e);
        if (static_cast<platform::WindowMessageEvent*>(e)->message() == bus::kDeviceDone) {
            answered = true;
            QCoreApplication::quit();
        }
        return true;
    }
};

// The main window's answer to kQueryUnsaved, sent to q5ctl's title.
class UnsavedAnswer : public QObject
{
public:
    std::optional<bool> unsaved;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != platform::WindowMessageEvent::EventType())
            return QObject::event(e);
        const auto* m = static_cast<platform::WindowMessageEvent*>(e);
        if (m->message() == bus::kUnsavedState) {
            unsaved = m->wParam() != 0;
            QCoreApplication::quit();
        }
        return true;
    }
};

// How long the configuration program has to say whether it holds unsaved
// changes: as long as the tray program gives it.
constexpr int kUnsavedAnswerMs = 1000;

// A switch loads the profile into a running configuration program and drops
// whatever the user has not applied there: true when nothing would be lost,
// else false after a message.
bool NothingUnsaved()
{
    UnsavedAnswer answer;
    platform::BusEndpoint endpoint(bus::CtlTitle(), &answer);
    if (!endpoint.isPublished()) {
        Fail(QStringLiteral("another q5ctl is asking the configuration program right now; try again"));
        return false;
    }
    using Result = platform::WindowBus::PostResult;
    const Result posted =
        platform::WindowBus::TryPost(bus::MainWindowTitle(), bus::kQueryUnsaved, bus::kAnswerToCtl, 0);
    if (posted == Result::NoWindow ||
        (posted == Result::Failed && !platform::WindowBus::Find(bus::MainWindowTitle())))
        return true;
    if (posted == Result::Delivered) {
        // Its own timer, gone with this call: it must not end the wait for
        // the device host later.
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &Application(), &QCoreApplication::quit);
        timeout.start(kUnsavedAnswerMs);
        QCoreApplication::exec();
    }
    if (answer.unsaved == false)
        return true;
    if (answer.unsaved == true)
        Fail(QStringLiteral("the configuration program holds unsaved changes, which the switch would "
                            "throw away; apply them there first, or use --force"));
    else
        Fail(QStringLiteral("the configuration program does not say whether it holds unsaved changes (it "
                            "is busy or stopped); try again, or use --force to lose them"));
    return false;
}

// A profile the list holds; a message otherwise.
bool CheckListedProfile(const DataFolder& folder, const QString& name)
{
    if (!CheckSafeName(name, NamedFile::Profile))
        return false;
    QStringList names;
    GetProfileList(names, folder);
    if (names.contains(name))
        return true;
    Fail(QStringLiteral("there is no profile '%1' (see 'q5ctl profile list')").arg(name));
    return false;
}

int LinksFailed(const AppLinks& links, AppLinks::Outcome outcome, const QString& program)
{
    switch (outcome) {
    case AppLinks::Outcome::NotAProgram:
        return Fail(
            QStringLiteral("'%1' is neither a full path of a program nor exe:NAME.exe, steam:APPID or "
                           "class:NAME")
                .arg(program));
    case AppLinks::Outcome::NotWritten:
        return Fail(
            QStringLiteral("%1 could not be written, or is damaged; nothing changed").arg(links.path()));
    case AppLinks::Outcome::Full:
        return Fail(QStringLiteral("%1 holds %2 links, the most it can; unlink a program first")
                        .arg(links.path())
                        .arg(AppLinks::kMaxLinks));
    default:
        return Fail(QStringLiteral("nothing changed"));
    }
}

} // namespace

int ProfileUse(const Invocation& call)
{
    const QString& name = call.args[0];
    if (!CheckListedProfile(call.folder, name))
        return kExitFailed;

    Application();
    platform::QuitOnTerminationSignals();
    if (!call.force && !NothingUnsaved())
        return kExitFailed;
    // The host answers the loading window's title, so that is where to
    // listen, published before the host is asked.
    HostAnswer answer;
    platform::BusEndpoint endpoint(bus::LoadingTitle(), &answer);
    if (!endpoint.isPublished()) {
        if (platform::WindowBus::Find(bus::LoadingTitle()))
            return Fail(
                QStringLiteral("the configuration program is handing a profile to the device host right "
                               "now; try again when it is done"));
        return Fail(QStringLiteral("cannot listen for the device host's answer: the window bus folder is "
                                   "unusable"));
    }

    const QString before = CurrentProfileName(call.folder);
    const ProfileSwitch result = ProfileSwitch::MakeCurrent(call.folder, name);
    switch (result.outcome) {
    case ProfileSwitch::Outcome::Done:
        break;
    case ProfileSwitch::Outcome::NotWritten:
        return Fail(QStringLiteral("%1 could not be written; the current profile stays '%2'")
                        .arg(call.folder.profileManagePath(), before));
    case ProfileSwitch::Outcome::ProgramBusy:
        return Fail(QStringLiteral("the configuration program runs but takes no messages (it is busy or "
                                   "stopped); the current profile stays '%1'")
                        .arg(before));
    case ProfileSwitch::Outcome::NotAFileName:
    case ProfileSwitch::Outcome::NoSuchProfile:
        return Fail(QStringLiteral("there is no profile '%1'").arg(name));
    }
    if (!result.hostAsked)
        return Fail(
            QStringLiteral("'%1' is the current profile now, but no device host is running (no window "
                           "\"%2\"): the mouse has not taken it over")
                .arg(name, bus::DeviceHostTitle()));

    QTimer::singleShot(kHostAnswerMs, &Application(), &QCoreApplication::quit);
    QCoreApplication::exec();
    if (!answer.answered)
        return Fail(
            QStringLiteral("'%1' is the current profile now, but the device host did not answer within "
                           "%2 seconds: the mouse may not have taken it over")
                .arg(name)
                .arg(kHostAnswerMs / 1000));
    // As the loading window does, so the host knows its answer arrived.
    platform::WindowBus::Post(bus::DeviceHostTitle(), bus::kDeviceDone, bus::kAcknowledge, 0);
    PrintOut(
        before == name
            ? QStringLiteral("'%1' stays the current profile; the device host took it over again\n").arg(name)
            : QStringLiteral("'%1' is the current profile now (it was '%2'); the device host took it over\n")
                  .arg(name, before));
    return kExitOk;
}

int ProfileLink(const Invocation& call)
{
    const QString& name = call.args[0];
    const QString& program = call.args[1];
    if (!CheckListedProfile(call.folder, name))
        return kExitFailed;
    AppLinks links(call.folder);
    QString replaced;
    const AppLinks::Outcome outcome = links.Link(name, program, &replaced);
    if (outcome != AppLinks::Outcome::Done && outcome != AppLinks::Outcome::Unchanged)
        return LinksFailed(links, outcome, program);
    const QString stored = AppLinks::NormalProgram(program);
    if (stored.startsWith(u'/') && !QFileInfo(stored).isFile())
        Fail(QStringLiteral("note: %1 does not exist (yet); linked all the same").arg(stored));
    if (!replaced.isEmpty())
        Fail(QStringLiteral("note: %1 was linked to '%2' until now").arg(stored, replaced));
    return kExitOk;
}

int ProfileUnlink(const Invocation& call)
{
    const QString& name = call.args[0];
    const QString& program = call.args[1];
    if (!CheckSafeName(name, NamedFile::Profile))
        return kExitFailed;
    AppLinks links(call.folder);
    const AppLinks::Outcome outcome = links.Unlink(name, program);
    if (outcome == AppLinks::Outcome::Unchanged)
        return Fail(QStringLiteral("'%1' is not linked to %2").arg(name, program));
    if (outcome != AppLinks::Outcome::Done)
        return LinksFailed(links, outcome, program);
    return kExitOk;
}

int ProfileLinks(const Invocation& call)
{
    const AppLinks links(call.folder);
    QString text;
    if (!call.args.isEmpty()) {
        if (!CheckSafeName(call.args[0], NamedFile::Profile))
            return kExitFailed;
        for (const QString& program : links.ProgramsOf(call.args[0]))
            text += program + u'\n';
    } else {
        for (const AppLink& link : links.Read())
            text += link.profile + u'\t' + link.program + u'\n';
    }
    PrintOut(text);
    // On stderr, so scripts that read the links keep their lines; a user
    // sees why the links do nothing on this desktop.
    if (const QString problem = platform::FollowProblem(); !problem.isEmpty())
        Fail(problem);
    return kExitOk;
}

} // namespace q5::cli
