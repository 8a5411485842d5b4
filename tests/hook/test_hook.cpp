// The key-hook library as the program uses it: loaded by file name, reached
// through its five exports, reporting what XTest types on a server of the
// test's own.

#include "hook/hookapi.h"
#include "support/xvfb.h"

#include <QDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using q5::test::RunXdotool;
using q5::test::ScopedDisplay;
using q5::test::XvfbServer;

namespace {

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr long kExtended = Q5_HOOK_FLAG_EXTENDED;
constexpr long kReleased = Q5_HOOK_FLAG_RELEASED;

struct Report
{
    unsigned int message;
    unsigned long wParam;
    long lParam;

    friend bool operator==(const Report&, const Report&) = default;
};

std::ostream& operator<<(std::ostream& out, const Report& report)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%u, 0x%lX, 0x%lX)", report.message, report.wParam, report.lParam);
    return out << text;
}

Report Key(unsigned long vk, long flags)
{
    return {Q5_HOOK_KEY_MESSAGE, vk, flags};
}

Report Mouse(unsigned long message)
{
    return {Q5_HOOK_MOUSE_MESSAGE, message, 0};
}

// A window stand-in: keeps what the library posts, from the library's thread.
class Recorder
{
public:
    Q5HookTarget* target() { return &m_target; }

    std::vector<Report> reports() const
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

    // Waits until `report` has arrived `count` times after the first `from` reports.
    bool waitFor(const Report& report, int count = 1, std::size_t from = 0)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, kDeadline, [&] {
            return from <= m_reports.size() &&
                   std::count(m_reports.begin() + static_cast<std::ptrdiff_t>(from), m_reports.end(),
                              report) >= count;
        });
    }

private:
    static void Post(void* context, unsigned int message, unsigned long wParam, long lParam)
    {
        auto* self = static_cast<Recorder*>(context);
        std::lock_guard lock(self->m_mutex);
        self->m_reports.push_back({message, wParam, lParam});
        self->m_arrived.notify_all();
    }

    Q5HookTarget m_target{&Recorder::Post, this};
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Report> m_reports;
};

// The library loaded from the program folder, as the program loads it.
class HookLibrary
{
public:
    HookLibrary()
    {
        m_handle = dlopen(Q5_BIN_DIR "/" Q5_HOOK_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            m_error = dlerror();
            return;
        }
        installhook = Resolve<Q5InstallHookFn>("installhook");
        removehook = Resolve<Q5RemoveHookFn>("removehook");
        installmousehook = Resolve<Q5InstallHookFn>("installmousehook");
        removemousehook = Resolve<Q5RemoveHookFn>("removemousehook");
        enablehook = Resolve<Q5EnableHookFn>("enablehook");
    }
    ~HookLibrary() { unload(); }
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr && m_error.empty(); }
    const std::string& error() const { return m_error; }

    void unload()
    {
        if (m_handle != nullptr) {
            dlclose(m_handle);
            m_handle = nullptr;
        }
    }

    Q5InstallHookFn installhook = nullptr;
    Q5RemoveHookFn removehook = nullptr;
    Q5InstallHookFn installmousehook = nullptr;
    Q5RemoveHookFn removemousehook = nullptr;
    Q5EnableHookFn enablehook = nullptr;

private:
    template <typename Fn> Fn Resolve(const char* name)
    {
        auto fn = reinterpret_cast<Fn>(dlsym(m_handle, name));
        if (fn == nullptr) {
            m_error += std::string("missing export ") + name + "; ";
        }
        return fn;
    }

    void* m_handle = nullptr;
    std::string m_error;
};

int ThreadCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

class HookLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
        m_display.emplace(m_server.display());
        m_library = std::make_unique<HookLibrary>();
        ASSERT_TRUE(m_library->loaded()) << m_library->error();
    }

    void TearDown() override
    {
        if (m_library && m_library->loaded()) {
            m_library->removehook();
            m_library->removemousehook();
            m_library->enablehook(1);
        }
        m_library.reset();
    }

    HookLibrary& lib() { return *m_library; }

    XvfbServer m_server;
    std::optional<ScopedDisplay> m_display;
    // Targets outlive the library, so a late report never finds them gone.
    Recorder m_keys;
    Recorder m_mouse;
    Recorder m_other;
    std::unique_ptr<HookLibrary> m_library;
};

struct KeyCase
{
    const char* key; // as xdotool names it: a keysym, or a keycode
    unsigned long vk;
    long flags;
};

// One key of every kind that xdotool presses on its own: the rows most likely
// to go wrong are the extended flag of the navigation block and keypad Enter,
// the keypad's navigation symbols and the US punctuation codes.
constexpr KeyCase kKeyCases[] = {
    {"a", 0x41, 0},
    {"z", 0x5A, 0},
    {"1", 0x31, 0},
    {"0", 0x30, 0},
    {"F1", 0x70, 0},
    {"F12", 0x7B, 0},
    {"Escape", 0x1B, 0},
    {"Tab", 0x09, 0},
    {"space", 0x20, 0},
    {"BackSpace", 0x08, 0},
    {"Return", 0x0D, 0},
    {"KP_Enter", 0x0D, kExtended},
    {"Menu", 0x5D, kExtended},
    {"Insert", 0x2D, kExtended},
    {"Delete", 0x2E, kExtended},
    {"Home", 0x24, kExtended},
    {"End", 0x23, kExtended},
    {"Prior", 0x21, kExtended},
    {"Next", 0x22, kExtended},
    {"Left", 0x25, kExtended},
    {"Up", 0x26, kExtended},
    {"Right", 0x27, kExtended},
    {"Down", 0x28, kExtended},
    {"Print", 0x2C, kExtended},
    {"Scroll_Lock", 0x91, 0},
    {"Pause", 0x13, 0},
    {"KP_Home", 0x67, 0},
    {"KP_Insert", 0x60, 0},
    {"KP_Delete", 0x6E, 0},
    {"KP_Divide", 0x6F, kExtended},
    {"KP_Multiply", 0x6A, 0},
    {"KP_Subtract", 0x6D, 0},
    {"KP_Add", 0x6B, 0},
    {"grave", 0xC0, 0},
    {"minus", 0xBD, 0},
    {"equal", 0xBB, 0},
    {"bracketleft", 0xDB, 0},
    {"bracketright", 0xDD, 0},
    {"backslash", 0xDC, 0},
    {"semicolon", 0xBA, 0},
    {"apostrophe", 0xDE, 0},
    {"comma", 0xBC, 0},
    {"period", 0xBE, 0},
    {"slash", 0xBF, 0},
    // The key left of Z by its keycode: xdotool would type "less" as
    // Shift+comma.
    {"94", 0xE2, 0},
    {"XF86AudioMute", 0xAD, kExtended},
    {"XF86AudioPlay", 0xB3, kExtended},
    {"Muhenkan", 0x1D, 0},
    {"Hangul", 0x15, 0},
};

TEST_F(HookLibraryTest, KeysReportTheirVirtualKeyCodeAndFlags)
{
    lib().installhook(m_keys.target()); // reports flow without an enablehook call

    QStringList args{QStringLiteral("key")};
    std::vector<Report> expected;
    for (const KeyCase& row : kKeyCases) {
        args << QString::fromLatin1(row.key);
        expected.push_back(Key(row.vk, row.flags));
        expected.push_back(Key(row.vk, row.flags | kReleased));
    }
    ASSERT_TRUE(RunXdotool(args));

    ASSERT_TRUE(m_keys.waitFor(expected.back())) << ::testing::PrintToString(m_keys.reports());
    const std::vector<Report> got = m_keys.reports();
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i], expected[i]) << kKeyCases[i / 2].key << (i % 2 == 0 ? " pressed" : " released");
    }
}

// Modifiers and locks, one at a time: xdotool adds presses of its own around
// them (Shift_L to make the Shift state for Shift_R, a second release of a
// lock), so each row checks only the reports that carry its own code.
constexpr KeyCase kModifierCases[] = {
    {"Shift_L", 0xA0, 0},           {"Shift_R", 0xA1, 0},         {"Control_L", 0xA2, 0},
    {"Control_R", 0xA3, kExtended}, {"Alt_L", 0xA4, 0},           {"Alt_R", 0xA5, kExtended},
    {"Super_L", 0x5B, kExtended},   {"Super_R", 0x5C, kExtended}, {"Num_Lock", 0x90, kExtended},
    {"Caps_Lock", 0x14, 0},
};

TEST_F(HookLibraryTest, ModifierAndLockKeysReportTheirOwnSide)
{
    lib().installhook(m_keys.target());

    for (const KeyCase& row : kModifierCases) {
        const std::size_t from = m_keys.reports().size();
        ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QString::fromLatin1(row.key)}));
        ASSERT_TRUE(m_keys.waitFor(Key(row.vk, row.flags | kReleased), 1, from))
            << row.key << ": " << ::testing::PrintToString(m_keys.reports());

        std::vector<Report> own;
        const std::vector<Report> got = m_keys.reports();
        for (std::size_t i = from; i < got.size(); ++i) {
            if (got[i].wParam == row.vk && (own.empty() || own.back() != got[i])) {
                own.push_back(got[i]);
            }
        }
        EXPECT_EQ(own, (std::vector<Report>{Key(row.vk, row.flags), Key(row.vk, row.flags | kReleased)}))
            << row.key;
    }
}

TEST_F(HookLibraryTest, MainButtonsReportMouseMessagesToTheMouseTargetOnly)
{
    lib().installhook(m_keys.target());
    lib().installmousehook(m_mouse.target());

    // The wheel (4, 5) and the side buttons (8, 9) are not reported; the
    // final left click shows they went by.
    for (const char* button : {"1", "3", "2", "4", "5", "8", "9", "1"}) {
        ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QString::fromLatin1(button)}));
    }
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("a")}));

    ASSERT_TRUE(m_mouse.waitFor(Mouse(0x202), 2)) << ::testing::PrintToString(m_mouse.reports());
    ASSERT_TRUE(m_keys.waitFor(Key(0x41, kReleased))) << ::testing::PrintToString(m_keys.reports());
    const std::vector<Report> clicks{Mouse(0x201), Mouse(0x202), Mouse(0x204), Mouse(0x205),
                                     Mouse(0x207), Mouse(0x208), Mouse(0x201), Mouse(0x202)};
    EXPECT_EQ(m_mouse.reports(), clicks);
    EXPECT_EQ(m_keys.reports(), (std::vector<Report>{Key(0x41, 0), Key(0x41, kReleased)}));
}

TEST_F(HookLibraryTest, NothingIsPostedWhileDisabled)
{
    lib().installhook(m_keys.target());
    lib().installmousehook(m_mouse.target());

    lib().enablehook(0);
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("x")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    lib().enablehook(1);
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("y")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("3")}));

    ASSERT_TRUE(m_keys.waitFor(Key(0x59, kReleased)));
    ASSERT_TRUE(m_mouse.waitFor(Mouse(0x205)));
    EXPECT_EQ(m_keys.reports(), (std::vector<Report>{Key(0x59, 0), Key(0x59, kReleased)}));
    EXPECT_EQ(m_mouse.reports(), (std::vector<Report>{Mouse(0x204), Mouse(0x205)}));
}

TEST_F(HookLibraryTest, RemovedHooksPostNothingAndReinstallingResumes)
{
    lib().installhook(m_keys.target());
    lib().installmousehook(m_mouse.target());

    // Keyboard removed, mouse still installed: the click proves the key went by.
    lib().removehook();
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("x")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(m_mouse.waitFor(Mouse(0x202)));
    EXPECT_TRUE(m_keys.reports().empty()) << ::testing::PrintToString(m_keys.reports());

    // Both removed: the listener stops, and starts again with the next install.
    lib().removemousehook();
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("x")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("3")}));
    lib().installhook(m_keys.target());
    lib().installmousehook(m_mouse.target());
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("y")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("2")}));
    ASSERT_TRUE(m_keys.waitFor(Key(0x59, kReleased)));
    ASSERT_TRUE(m_mouse.waitFor(Mouse(0x208)));
    EXPECT_EQ(m_keys.reports(), (std::vector<Report>{Key(0x59, 0), Key(0x59, kReleased)}));
    EXPECT_EQ(m_mouse.reports(),
              (std::vector<Report>{Mouse(0x201), Mouse(0x202), Mouse(0x207), Mouse(0x208)}));
}

TEST_F(HookLibraryTest, InstallingAgainMovesReportsToTheNewTarget)
{
    lib().installhook(m_keys.target());
    lib().installhook(m_other.target());
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("b")}));
    ASSERT_TRUE(m_other.waitFor(Key(0x42, kReleased)));

    // A null target is no target at all.
    lib().installhook(nullptr);
    lib().installmousehook(m_other.target());
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("c")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(m_other.waitFor(Mouse(0x202)));

    EXPECT_TRUE(m_keys.reports().empty()) << ::testing::PrintToString(m_keys.reports());
    EXPECT_EQ(m_other.reports(),
              (std::vector<Report>{Key(0x42, 0), Key(0x42, kReleased), Mouse(0x201), Mouse(0x202)}));
}

TEST_F(HookLibraryTest, HeldKeyRepeatsAsPressesUntilReleased)
{
    lib().installhook(m_keys.target());

    ASSERT_TRUE(RunXdotool({QStringLiteral("keydown"), QStringLiteral("a")}));
    const bool repeated = m_keys.waitFor(Key(0x41, 0), 4);
    ASSERT_TRUE(RunXdotool({QStringLiteral("keyup"), QStringLiteral("a")}));
    ASSERT_TRUE(repeated) << ::testing::PrintToString(m_keys.reports());
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("y")}));
    ASSERT_TRUE(m_keys.waitFor(Key(0x59, kReleased)));

    // Presses only while held, one release, and no press after it.
    std::vector<Report> got = m_keys.reports();
    ASSERT_GE(got.size(), 7u);
    const std::vector<Report> tail(got.end() - 3, got.end());
    EXPECT_EQ(tail, (std::vector<Report>{Key(0x41, kReleased), Key(0x59, 0), Key(0x59, kReleased)}));
    got.resize(got.size() - 3);
    EXPECT_EQ(got, std::vector<Report>(got.size(), Key(0x41, 0)));
}

TEST_F(HookLibraryTest, UnloadingWithHooksInstalledStopsTheListener)
{
    const int before = ThreadCount();
    lib().installhook(m_keys.target());
    lib().installmousehook(m_keys.target());
    EXPECT_EQ(ThreadCount(), before + 1);

    lib().unload();
    EXPECT_EQ(ThreadCount(), before);
    // A listener left running in unmapped code would crash on this.
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("a")}));
    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(m_keys.reports().empty());
}

TEST(HookWithoutDisplay, LoadsAndEveryCallIsHarmless)
{
    const ScopedDisplay noDisplay{QString()};
    const int before = ThreadCount();
    Recorder keys;

    ::testing::internal::CaptureStderr();
    {
        HookLibrary library;
        ASSERT_TRUE(library.loaded()) << library.error();
        library.enablehook(1);
        library.installhook(keys.target());
        library.installmousehook(keys.target());
        library.enablehook(0);
        library.enablehook(-7);
        library.removehook();
        library.installhook(nullptr);
        library.installhook(keys.target());
        library.removehook();
        library.removehook();
        library.removemousehook();
        library.removemousehook();
        EXPECT_EQ(ThreadCount(), before);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(keys.reports().empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("KBHook: ", 0), 0u) << said;
}

} // namespace
