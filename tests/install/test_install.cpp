// The program the way a user gets it: installed with cmake --install into a
// prefix of the test's own and started from <prefix>/bin on a private X
// server; its menu entry, metadata, manual pages and completion checked with
// the desktop's own tools; and the Debian package built, unpacked into a
// throwaway root and checked by lintian.
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/singleinstance.h"
#include "platform/windowbus.h"
#include "support/testsupport.h"
#include "support/xvfb.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace q5::test {
namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kMain = platform::bus::MainWindowTitle();
const QString kHost = platform::bus::DeviceHostTitle();
const QString kTray = platform::bus::TrayTitle();
const QString kAppId = S(Q5_APP_ID);

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a tool to its end; a tool that does not end within the deadline is
// killed and reported as failed.
ToolRun Execute(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
                int deadlineMs = 120000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun run;
    if (!p.waitForFinished(deadlineMs)) {
        p.kill();
        p.waitForFinished();
        run.err = program + S(" did not finish: ") + p.errorString();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

std::string Text(const ToolRun& run)
{
    return (run.out + run.err).toStdString();
}

// Every file of a folder with its size and time of change, to see that a
// run leaves the installed program folder as it found it.
QStringList Listing(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries.append(
            S("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries;
}

// One installation for the suite: the install is the slow part.
class Installed : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<QTemporaryDir>();
        s_install = Execute(S(Q5_CMAKE), {S("--install"), S(Q5_BUILD_DIR), S("--prefix"), s_prefix->path()});
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

    void SetUp() override { ASSERT_EQ(s_install.exitCode, 0) << Text(s_install); }

    static QString Prefix() { return s_prefix->path(); }
    static QString ProgramFolder() { return Prefix() + S("/" Q5_INSTALL_PROGRAM_DIR); }
    static QString Share(const QString& relative) { return Prefix() + S("/share/") + relative; }

    static inline std::unique_ptr<QTemporaryDir> s_prefix;
    static inline ToolRun s_install;
};

TEST_F(Installed, TheProgramRunsFromBinWithItsInstalledFolderAndLeavesItAlone)
{
    const QFileInfo program(Prefix() + S("/bin/q5-gaming-config"));
    ASSERT_TRUE(program.isSymLink());
    EXPECT_EQ(program.canonicalFilePath(),
              QFileInfo(ProgramFolder() + S("/q5-gaming-config")).canonicalFilePath());
    for (const char* name : {"q5ctl", "devicehost", "trayicon", "libKBHook.so", "skins/string.ini",
                             "skins/skin_main.ini", "config.ini", "profile_manage.ini", "macro_manage.ini",
                             "macrolist.ini", "help/index.html", "kwin/q5mouse-activewindow.js"})
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + u'/' + S(name))) << name;
    // Where GNOME Shell looks for extensions every user may enable.
    for (const char* file :
         {"focus-report@q5mouse.org/metadata.json", "focus-report@q5mouse.org/extension.js",
          "focus-report-legacy@q5mouse.org/metadata.json", "focus-report-legacy@q5mouse.org/extension.js"})
        EXPECT_TRUE(QFileInfo::exists(Share(S("gnome-shell/extensions/") + S(file)))) << file;
    const ToolRun version = Execute(Prefix() + S("/bin/q5ctl"), {S("--version")});
    EXPECT_EQ(version.out.trimmed(), S("q5ctl " Q5_VERSION_TEXT));
    const QStringList before = Listing(ProgramFolder());

    XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const ScopedDisplay display(server.display());
    const ScopedRuntimeDir runtime;
    QTemporaryDir config;
    EnsureApplication();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("DISPLAY"), server.display());
    env.insert(S("QT_QPA_PLATFORM"), S("xcb"));
    env.insert(S("XDG_CONFIG_HOME"), config.path());
    env.insert(S("XDG_RUNTIME_DIR"), runtime.path());

    // A first run: the program fills the data folder from its installed
    // factory files; then the installed device host joins it.
    QProcess main;
    main.setProcessEnvironment(env);
    main.setProcessChannelMode(QProcess::ForwardedChannels);
    main.start(program.filePath(), {});
    ASSERT_TRUE(main.waitForStarted());
    const auto stopMain = qScopeGuard([&] {
        if (main.state() != QProcess::NotRunning) {
            main.kill();
            main.waitForFinished();
        }
    });
    ASSERT_TRUE(WaitFor([] { return platform::WindowBus::Find(kMain); })) << "the main window's title";
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(ProgramFolder() + S("/devicehost"),
               {S("--data"), config.path() + S("/Q5/Gaming Mouse/"), S("--answer-delay"), S("0")});
    ASSERT_TRUE(host.waitForStarted());
    const auto stopHost = qScopeGuard([&] {
        host.terminate();
        if (!host.waitForFinished(10000))
            host.kill();
        host.waitForFinished();
    });
    ASSERT_TRUE(WaitFor([] { return platform::WindowBus::Find(kHost); }));
    EXPECT_TRUE(QFileInfo::exists(config.path() + S("/Q5/Gaming Mouse/Profiles/Default.ini")));

    const QString shot = config.path() + S("/main-window.png");
    const ToolRun screenshot = Execute(S(Q5_SCREENSHOT_TOOL), {shot, kMain}, env);
    ASSERT_EQ(screenshot.exitCode, 0) << Text(screenshot);
    const QImage picture(shot);
    EXPECT_GT(picture.width(), 100) << "a screenshot of the main window";

    // Closed from outside the way a script would: the tray program starts
    // from the installed folder.
    EXPECT_EQ(Execute(Prefix() + S("/bin/q5ctl"), {S("close")}, env).exitCode, 0);
    ASSERT_TRUE(main.waitForFinished(15000));
    EXPECT_EQ(main.exitCode(), 0);
    EXPECT_TRUE(WaitFor([] { return platform::WindowBus::Find(kTray); }, 10000))
        << "the installed tray program";
    platform::WindowBus::Post(kTray, platform::bus::kClose);
    EXPECT_TRUE(WaitFor([] { return !platform::WindowBus::Find(kTray); }, 10000));

    EXPECT_EQ(Listing(ProgramFolder()), before) << "nothing is written into the program folder";
}

TEST_F(Installed, MenuEntryMetadataIconsAndManualPagesPassTheDesktopsTools)
{
    const QString desktop = Share(S("applications/") + kAppId + S(".desktop"));
    const ToolRun entry = Execute(S("desktop-file-validate"), {desktop});
    EXPECT_EQ(entry.exitCode, 0) << Text(entry);
    EXPECT_TRUE(entry.out.isEmpty()) << "not even a hint: " << Text(entry);
    // The tray program's autostart entry, under the prefix's etc/ here.
    const QString autostart = Prefix() + S("/etc/xdg/autostart/") + kAppId + S("-tray.desktop");
    const ToolRun tray = Execute(S("desktop-file-validate"), {autostart});
    EXPECT_EQ(tray.exitCode, 0) << Text(tray);
    EXPECT_TRUE(tray.out.isEmpty()) << "not even a hint: " << Text(tray);
    EXPECT_TRUE(
        ReadFile(autostart).contains("Exec=" + Prefix().toUtf8() + "/" Q5_INSTALL_PROGRAM_DIR "/trayicon\n"));
    const ToolRun metadata =
        Execute(S("appstreamcli"),
                {S("validate"), S("--no-net"), Share(S("metainfo/") + kAppId + S(".metainfo.xml"))});
    EXPECT_EQ(metadata.exitCode, 0) << Text(metadata);

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon = Share(S("icons/hicolor/%1x%1/apps/").arg(size) + kAppId + S(".png"));
        EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon.toStdString();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("MANWIDTH"), S("80"));
    env.remove(S("MAN_KEEP_FORMATTING"));
    for (const char* program : {"q5-gaming-config", "q5ctl"}) {
        ToolRun page = Execute(S("man"), {S("-l"), Share(S("man/man1/%1.1.gz").arg(S(program)))}, env);
        EXPECT_EQ(page.exitCode, 0) << Text(page);
        // Bold and underline come as overstrikes: a character, a backspace, another.
        page.out.remove(QRegularExpression(S(".\\x08")));
        EXPECT_TRUE(page.out.contains(S("SYNOPSIS")) || page.out.contains(S("Usage")))
            << page.out.toStdString();
        EXPECT_TRUE(page.out.contains(S("--version"))) << page.out.toStdString();
    }

    // The completion, as bash runs it for a user typing: a row per line typed.
    const struct
    {
        const char* line;
        const char* expected;
    } completions[] = {
        {"q5ctl pro", "profile"},
        {"q5ctl profile ", "show list current use new copy rename delete link unlink links"},
        {"q5ctl macro ", "show compile list rename delete"},
        {"q5ctl ini get-", "get-int get-struct"},
        {"q5ctl --ver", "--version"},
    };
    for (const auto& c : completions) {
        const QString script = S("source /usr/share/bash-completion/bash_completion; source \"$1\"; "
                                 "COMP_LINE=\"$2\"; COMP_POINT=${#COMP_LINE}; "
                                 "read -ra COMP_WORDS <<< \"$2\"; [[ $2 == *' ' ]] && COMP_WORDS+=(''); "
                                 "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _q5ctl; echo \"${COMPREPLY[*]}\"");
        const ToolRun run = Execute(S("bash"), {S("-c"), script, S("bash"),
                                                Share(S("bash-completion/completions/q5ctl")), S(c.line)});
        EXPECT_EQ(run.out.trimmed(), S(c.expected)) << c.line << ": " << Text(run);
    }
}

// The package, built from this build folder with CPack.
TEST(DebianPackage, InstallsItsFilesNamesItsDependenciesAndPassesLintian)
{
    QTemporaryDir out;
    const ToolRun pack = Execute(S(Q5_CPACK), {S("-G"), S("DEB"), S("-B"), out.path(), S("--config"),
                                               S(Q5_BUILD_DIR "/CPackConfig.cmake")});
    ASSERT_EQ(pack.exitCode, 0) << Text(pack);
    const QStringList debs = QDir(out.path()).entryList({S("*.deb")});
    ASSERT_EQ(debs.size(), 1) << Text(pack);
    const QString deb = out.filePath(debs.front());

    const ToolRun fields = Execute(S("dpkg-deb"), {S("-f"), deb, S("Package"), S("Version"), S("Depends")});
    ASSERT_EQ(fields.exitCode, 0) << Text(fields);
    EXPECT_TRUE(fields.out.contains(S("Package: " Q5_PACKAGE_NAME))) << Text(fields);
    EXPECT_TRUE(fields.out.contains(S("Version: " Q5_VERSION_TEXT))) << Text(fields);
    for (const char* dependency :
         {"fonts-open-sans", "libqt6widgets6", "libqt6core6", "libc6", "libx11-6", "libxi6"})
        EXPECT_TRUE(fields.out.contains(S(dependency))) << dependency << " in " << Text(fields);

    // Unpacked into a throwaway root with dpkg's own bookkeeping. Not
    // configured: that would run the maintainer scripts (ldconfig) inside a
    // root that has no shell.
    QTemporaryDir root;
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        ASSERT_TRUE(QDir(root.path()).mkpath(S(folder)));
    WriteFile(root.filePath(S("var/lib/dpkg/status")), {});
    const ToolRun install =
        Execute(S("dpkg"), {S("--root=") + root.path(), S("--force-depends"), S("--force-not-root"),
                            S("--log=/dev/null"), S("--unpack"), deb});
    ASSERT_EQ(install.exitCode, 0) << Text(install);
    const ToolRun list = Execute(S("dpkg"), {S("--root=") + root.path(), S("-L"), S(Q5_PACKAGE_NAME)});
    ASSERT_EQ(list.exitCode, 0) << Text(list);
    const QString program = S("/usr/" Q5_INSTALL_PROGRAM_DIR);
    for (const QString& file :
         {S("/usr/bin/q5-gaming-config"),
          S("/usr/bin/q5ctl"),
          program + S("/q5-gaming-config"),
          program + S("/q5ctl"),
          program + S("/devicehost"),
          program + S("/q5-mousehost"),
          program + S("/trayicon"),
          program + S("/libKBHook.so"),
          program + S("/skins/string.ini"),
          program + S("/help/index.html"),
          program + S("/profile_manage.ini"),
          program + S("/kwin/q5mouse-activewindow.js"),
          S("/usr/share/gnome-shell/extensions/focus-report@q5mouse.org/extension.js"),
          S("/usr/share/gnome-shell/extensions/focus-report-legacy@q5mouse.org/metadata.json"),
          S("/usr/share/applications/") + kAppId + S(".desktop"),
          S("/usr/share/metainfo/") + kAppId + S(".metainfo.xml"),
          S("/usr/share/icons/hicolor/48x48/apps/") + kAppId + S(".png"),
          S("/usr/share/man/man1/q5ctl.1.gz"),
          S("/usr/share/man/man1/q5-gaming-config.1.gz"),
          S("/usr/share/bash-completion/completions/q5ctl"),
          S("/usr/share/doc/" Q5_PACKAGE_NAME "/copyright"),
          S("/usr/lib/systemd/user/q5-mousehost.service"),
          S("/usr/lib/systemd/user/graphical-session.target.wants/q5-mousehost.service"),
          S("/usr/lib/udev/rules.d/70-q5-mousehost.rules"),
          S("/etc/xdg/autostart/") + kAppId + S("-tray.desktop")})
        EXPECT_TRUE(list.out.split(u'\n').contains(file)) << file.toStdString();
    EXPECT_FALSE(list.out.contains(S("/usr/local"))) << "everything under /usr";
    EXPECT_EQ(QFileInfo(root.filePath(S("usr/bin/q5-gaming-config"))).canonicalFilePath(),
              QFileInfo(root.filePath(program.mid(1) + S("/q5-gaming-config"))).canonicalFilePath());
    // The user unit starts the packaged host, wherever the package put it.
    const QByteArray unit = ReadFile(root.filePath(S("usr/lib/systemd/user/q5-mousehost.service")));
    EXPECT_TRUE(unit.contains("ExecStart=" + program.toUtf8() + "/q5-mousehost\n")) << unit.toStdString();
    // The tray program starts with the session; dpkg keeps the admin's edits of its entry.
    const ToolRun conffiles = Execute(S("dpkg-deb"), {S("-I"), deb, S("conffiles")});
    EXPECT_TRUE(conffiles.out.contains(S("/etc/xdg/autostart/") + kAppId + S("-tray.desktop")))
        << Text(conffiles);
    const ToolRun version = Execute(root.filePath(S("usr/bin/q5ctl")), {S("--version")});
    EXPECT_EQ(version.out.trimmed(), S("q5ctl " Q5_VERSION_TEXT)) << "the packaged programs run";

    const ToolRun lintian = Execute(S("lintian"), {S("--tag-display-limit"), S("0"), deb}, {}, 300000);
    ASSERT_NE(lintian.exitCode, -1) << Text(lintian);
    QStringList errors;
    for (const QString& line : lintian.out.split(u'\n'))
        if (line.startsWith(S("E: ")))
            errors.append(line);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The warnings left are named in the README's lines on the package.
    std::cout << "lintian:\n" << lintian.out.toStdString() << std::flush;
}

} // namespace
} // namespace q5::test
