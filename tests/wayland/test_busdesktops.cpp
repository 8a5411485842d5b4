// The sources of the program in front that KDE Plasma and GNOME feed over the
// session bus, against stand-ins on a bus of the test's own that speak what
// KWin's scripting and our Shell extension speak; and the shipped script and
// extensions themselves.
#include "platform/platformtest.h"
#include "tray/desktopbus.h"
#include "tray/gnomesource.h"
#include "tray/kwinsource.h"
#include "wayland/sessionsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaClassInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kShare = S(Q5_SOURCE_DIR "/share/");
const QString kBuiltScript = S(Q5_BIN_DIR "/") + desktopbus::kKWinScriptFile;
const QString kExtension = kShare + S("gnome-shell/") + desktopbus::kExtensionUuid + S("/extension.js");
const QString kLegacyExtension =
    kShare + S("gnome-shell/") + desktopbus::kLegacyExtensionUuid + S("/extension.js");

// The bus exists before anything in the process touches Qt's session bus.
test::PrivateSessionBus* g_bus = nullptr;

class BusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { g_bus = new test::PrivateSessionBus; }
    void TearDown() override
    {
        delete g_bus;
        g_bus = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new BusEnvironment);

// A stand-in process that ends with the test.
class StandIn
{
public:
    // `service`: the bus name its control object is reached at.
    StandIn(const QStringList& args, QString service) : m_service(std::move(service))
    {
        test::StartTied(m_process, S(Q5_DESKTOP_STANDIN), args);
        m_ready = m_process.waitForStarted() && m_process.waitForReadyRead(10000) &&
                  m_process.readLine().trimmed() == "ready";
    }
    ~StandIn()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }

    // Moves the focus; the desktop tells the tray program on its own time.
    bool Focus(const QString& windowClass, qint64 pid)
    {
        return Call(S("Focus"), {windowClass, QString::number(pid)}).type() == QDBusMessage::ReplyMessage;
    }
    QStringList Scripts() { return Call(S("Scripts")).arguments().value(0).toStringList(); }
    void End()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QDBusMessage Call(const QString& method, const QVariantList& args = {})
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_service, S("/StandIn"), S("org.q5mouse.test.StandIn"), method);
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }

    QString m_service;
    QProcess m_process;
    bool m_ready = false;
};

struct Heard
{
    explicit Heard(ActiveProgramSource& source)
    {
        QObject::connect(&source, &ActiveProgramSource::activeProgramChanged,
                         [this](const ProcessFacts& facts) {
                             last = facts;
                             ++count;
                         });
    }
    bool WaitFor(const QString& windowClass, int atLeast)
    {
        return test::WaitFor([&] { return count >= atLeast && last.windowClasses.value(0) == windowClass; },
                             15000);
    }

    ProcessFacts last;
    int count = 0;
};

const QString kSelf = QFileInfo(S("/proc/self/exe")).canonicalFilePath();

TEST(KWinSource, LoadsItsScriptAndHearsEachActivationWithTheProcessBehindIt)
{
    ASSERT_TRUE(g_bus && g_bus->isRunning()) << qPrintable(g_bus ? g_bus->errorString() : S("no bus"));
    test::EnsureApplication();
    StandIn kwin({S("kwin")}, desktopbus::kKWinService);
    ASSERT_TRUE(kwin.isReady());
    ASSERT_TRUE(kwin.Focus(S("org.kde.konsole"), QCoreApplication::applicationPid()));
    {
        KWinSource source(kBuiltScript);
        Heard heard(source);
        ASSERT_TRUE(source.Start()) << qPrintable(source.whyNot());
        EXPECT_EQ(kwin.Scripts(), QStringList{desktopbus::kKWinScriptName});
        // Run, the script reports the window active now.
        ASSERT_TRUE(heard.WaitFor(S("org.kde.konsole"), 1));
        EXPECT_EQ(heard.last.executable, kSelf);

        ASSERT_TRUE(kwin.Focus(S("steam_app_570"), 0));
        ASSERT_TRUE(heard.WaitFor(S("steam_app_570"), 2));
        EXPECT_TRUE(heard.last.executable.isEmpty());
        EXPECT_EQ(heard.last.SteamAppIds(), QStringList{S("570")});

        // The desktop itself in front: nothing.
        ASSERT_TRUE(kwin.Focus(QString(), 0));
        ASSERT_TRUE(test::WaitFor([&] { return heard.count >= 3 && heard.last.isEmpty(); }, 15000));
    }
    // Ended, the tray program takes its script away again.
    EXPECT_TRUE(kwin.Scripts().isEmpty());
}

TEST(KWinSource, AScriptLeftLoadedIsReplacedAndAMissingKWinOrScriptIsSaid)
{
    ASSERT_TRUE(g_bus && g_bus->isRunning());
    test::EnsureApplication();
    {
        KWinSource source(kBuiltScript);
        EXPECT_FALSE(source.Start());
        EXPECT_TRUE(source.whyNot().contains(S("KWin is not on the session bus")))
            << qPrintable(source.whyNot());
    }
    StandIn kwin({S("kwin")}, desktopbus::kKWinService);
    ASSERT_TRUE(kwin.isReady());
    {
        KWinSource missing(S("/nonexistent/q5mouse-activewindow.js"));
        EXPECT_FALSE(missing.Start());
        EXPECT_TRUE(missing.whyNot().contains(S("missing"))) << qPrintable(missing.whyNot());
    }
    // A tray program that crashed left its script in KWin.
    QDBusMessage load =
        QDBusMessage::createMethodCall(desktopbus::kKWinService, desktopbus::kKWinScriptingPath,
                                       desktopbus::kKWinScriptingInterface, S("loadScript"));
    load << kBuiltScript << desktopbus::kKWinScriptName;
    ASSERT_EQ(QDBusConnection::sessionBus().call(load).arguments().value(0).toInt(), 0);
    KWinSource source(kBuiltScript);
    Heard heard(source);
    ASSERT_TRUE(source.Start()) << qPrintable(source.whyNot());
    ASSERT_TRUE(kwin.Focus(S("game.exe"), 0));
    ASSERT_TRUE(heard.WaitFor(S("game.exe"), 1));
    // KWin goes away with the session: the source stays quiet, and its end
    // does not hang on the missing KWin.
    kwin.End();
}

TEST(GnomeShellSource, HearsTheExtensionsSignalAndAsksForTheWindowInFrontAtItsStart)
{
    ASSERT_TRUE(g_bus && g_bus->isRunning());
    test::EnsureApplication();
    {
        GnomeShellSource source;
        EXPECT_FALSE(source.Start()) << "without the extension there is nothing to hear";
        EXPECT_TRUE(source.whyNot().contains(desktopbus::kExtensionUuid)) << qPrintable(source.whyNot());
    }
    for (const QString& extension : {kExtension, kLegacyExtension}) {
        SCOPED_TRACE(qPrintable(extension));
        StandIn shell({S("gnome"), extension}, desktopbus::kFocusService);
        ASSERT_TRUE(shell.isReady()) << "the extension names the bus name, object and interface";
        ASSERT_TRUE(shell.Focus(S("org.gnome.Terminal"), QCoreApplication::applicationPid()));

        GnomeShellSource source;
        Heard heard(source);
        ASSERT_TRUE(source.Start()) << qPrintable(source.whyNot());
        ASSERT_TRUE(heard.WaitFor(S("org.gnome.Terminal"), 1));
        EXPECT_EQ(heard.last.executable, kSelf);

        ASSERT_TRUE(shell.Focus(S("steam_app_1091500"), 0));
        ASSERT_TRUE(heard.WaitFor(S("steam_app_1091500"), 2));
        EXPECT_EQ(heard.last.SteamAppIds(), QStringList{S("1091500")});
    }
}

// The files the desktops load: where the tray finds them, with the names the
// tray calls and listens for, and parseable JavaScript.
TEST(DesktopHelpers, TheShippedScriptAndExtensionsNameWhatTheTrayExpects)
{
    const auto read = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        return QString::fromUtf8(file.readAll());
    };
    EXPECT_TRUE(QFileInfo(kBuiltScript).isFile()) << "the built tray finds the script in its program folder";
    const QString script = read(kBuiltScript);
    EXPECT_EQ(script, read(kShare + S("kwin/q5mouse-activewindow.js")));
    const QRegularExpressionMatch call =
        QRegularExpression(S(R"re(callDBus\(\s*"([^"]+)",\s*"([^"]+)",\s*"([^"]+)",\s*"([^"]+)")re"))
            .match(script);
    ASSERT_TRUE(call.hasMatch());
    EXPECT_EQ(call.captured(1), desktopbus::kTrayService);
    EXPECT_EQ(call.captured(2), desktopbus::kTrayPath);
    EXPECT_EQ(call.captured(3), desktopbus::kTrayInterface);
    EXPECT_EQ(call.captured(4), desktopbus::kTrayMethod);
    const QMetaObject& meta = KWinSource::staticMetaObject;
    EXPECT_EQ(S(meta.classInfo(meta.indexOfClassInfo("D-Bus Interface")).value()),
              desktopbus::kTrayInterface);
    for (const char* name : {"windowActivated", "clientActivated"})
        EXPECT_TRUE(script.contains(S(name))) << "KWin 6 and 5 both: " << name;

    const struct
    {
        QString uuid;
        QStringList versions;
    } extensions[] = {{desktopbus::kExtensionUuid, {S("45"), S("46")}},
                      {desktopbus::kLegacyExtensionUuid, {S("43"), S("44")}}};
    for (const auto& e : extensions) {
        const QString folder = kShare + S("gnome-shell/") + e.uuid + u'/';
        const QJsonObject metadata =
            QJsonDocument::fromJson(read(folder + S("metadata.json")).toUtf8()).object();
        EXPECT_EQ(metadata.value(S("uuid")).toString(), e.uuid);
        QStringList versions;
        for (const QJsonValue& v : metadata.value(S("shell-version")).toArray())
            versions.append(v.toString());
        EXPECT_EQ(versions, e.versions);
        const QString code = read(folder + S("extension.js"));
        EXPECT_TRUE(code.contains(S("'") + desktopbus::kFocusService + S("'")));
        EXPECT_TRUE(code.contains(S("'") + desktopbus::kFocusPath + S("'")));
        EXPECT_TRUE(code.contains(S("<interface name=\"") + desktopbus::kFocusInterface + S("\"")));
        EXPECT_TRUE(code.contains(S("<signal name=\"") + desktopbus::kFocusSignal + S("\"")));
        EXPECT_TRUE(code.contains(S("<method name=\"") + desktopbus::kFocusCurrent + S("\"")));
        EXPECT_TRUE(code.contains(S("notify::focus-window")));
    }

    // A syntax error would only show in the desktop's own log.
    const QString node = QStandardPaths::findExecutable(S("node"));
    ASSERT_FALSE(node.isEmpty()) << "nodejs is in the scripts' package list";
    const auto parses = [&](const QString& path, bool module) {
        QProcess check;
        check.setStandardInputFile(path);
        check.start(node,
                    module ? QStringList{S("--input-type=module"), S("--check")} : QStringList{S("--check")});
        check.waitForFinished(30000);
        return ::testing::AssertionResult(check.exitCode() == 0)
               << qPrintable(path) << ": " << check.readAllStandardError().constData();
    };
    EXPECT_TRUE(parses(kBuiltScript, false));
    EXPECT_TRUE(parses(kExtension, true));
    EXPECT_TRUE(parses(kLegacyExtension, false));
}

} // namespace
