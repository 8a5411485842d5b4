// The main window's key capture for the single-key dialog: which key number
// and name a hook report gives, which reports count, what a run leaves for
// the button; and the hook library wrapper when there is no usable library.
#include "keycapture/keycapture.h"

#include "keycapture/singlekey.h"
#include "macros/keytables.h"
#include "platform/platformtest.h"
#include "support/guiapp.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <optional>

using namespace q5;
using platform::LParam;
using platform::WParam;

namespace {

class KeyCaptureTest : public ::testing::Test
{
protected:
    // Nothing here should use the runtime folder; if Qt does, not the real one.
    q5::test::ScopedRuntimeDir m_runtime;

    void SetUp() override { test::EnsureGuiApplication(); }
};

constexpr LParam kPress = 0;
constexpr LParam kRelease = kKeyReportReleased;
constexpr LParam kExtended = kKeyReportExtended;
constexpr LParam kAltDown = 0x20; // a flag bit the table does not know

struct TranslationCase
{
    WParam vk;
    LParam flags;
    std::uint8_t keyNumber;
    const char* name; // UTF-8
};

std::string CaseName(const TranslationCase& row)
{
    char text[48];
    std::snprintf(text, sizeof text, "vk 0x%llX flags 0x%llX", static_cast<unsigned long long>(row.vk),
                  static_cast<unsigned long long>(row.flags));
    return text;
}

constexpr TranslationCase kTranslations[] = {
    // Plain keys show the table's number on press and on release.
    {0x41, kPress, 0x14, "A"},
    {0x41, kRelease, 0x14, "A"},
    {0x7B, kPress, 0x59, "F12"},
    // Enter and keypad Enter differ only in the extended flag.
    {0x0D, kPress, 0x56, "Enter"},
    {0x0D, kRelease, 0x56, "Enter"},
    {0x0D, kExtended, 0x74, "Num Enter"},
    {0x0D, kExtended | kRelease, 0x74, "Num Enter"},
    // Left and right modifiers are their own keys; the right ones come extended.
    {0xA0, kPress, 0x83, "Shift"},
    {0xA1, kPress, 0x86, "Right Shift"},
    {0xA2, kPress, 0x88, "Ctrl"},
    {0xA3, kExtended, 0x8E, "Right Ctrl"},
    {0xA4, kPress, 0x7D, "Alt"},
    {0xA5, kExtended | kRelease, 0x7F, "Right Alt"},
    {0x5B, kExtended, 0x9C, "Win"},
    // Japanese keys and the 102nd key get their own names, some only on release.
    {0x1D, kPress, 0xF6, "無変換"},
    {0x1D, kRelease, 0xF6, "無変換"},
    {0xE2, kPress, 0xFB, "\\"},
    {0xF0, kRelease, 0xF8, "かたかな/ひらがな"},
    {0xF2, kPress, 0xF8, "かたかな/ひらがな"},
    {0xF4, kPress, 0xFC, "半角"},
    {0xF4, kRelease, 0x00, ""},
    {0xF3, kPress, 0x00, ""},
    {0xF3, kRelease, 0xFC, "半角"},
    {0x1C, kPress, 0x00, ""},
    {0x1C, kRelease, 0xF7, "変換"},
    {0xCF, kRelease, 0xF9, "?/?"},
    {0xE9, kRelease, 0xFA, "? "},
    // Any other flag (Alt held) keeps the plain number, keypad Enter included.
    {0x1D, kAltDown, 0x00, ""},
    {0xE2, kAltDown | kRelease, 0xF7, "変換"},
    {0x0D, kAltDown | kExtended, 0x56, "Enter"},
    {0x41, kAltDown, 0x14, "A"},
    // The period key stays ".": the hook reports Caps Lock as 0x14.
    {0xBE, kPress, 0x46, "."},
    {0xBE, kRelease, 0x46, "."},
    {0x14, kPress, 0x1B, "Caps Lock"},
    // Keys without a name: a media key, an unknown code, a code beyond a byte.
    {0xAF, kExtended, 0x96, ""},
    {0x5F, kExtended, 0x00, ""},
    {0x141, kPress, 0x00, ""},
};

TEST_F(KeyCaptureTest, ReportsTranslateToKeyNumbersAndNames)
{
    for (const TranslationCase& row : kTranslations) {
        SCOPED_TRACE(CaseName(row));
        EXPECT_EQ(CaptureKeyNumber(row.vk, row.flags), row.keyNumber);

        KeyCapture capture;
        ASSERT_TRUE(capture.OnKeyReport(row.vk, row.flags));
        EXPECT_EQ(capture.keyNumber(), row.keyNumber);
        EXPECT_EQ(capture.capturedName(), QString::fromUtf8(row.name));
        EXPECT_EQ(capture.capturedVk(), std::optional<WParam>(row.vk));
    }
}

TEST_F(KeyCaptureTest, RepeatedReportsAreDroppedUntilTheReportChanges)
{
    KeyCapture capture;
    EXPECT_TRUE(capture.OnKeyReport(0x41, kPress));
    // A held key repeats its press report.
    EXPECT_FALSE(capture.OnKeyReport(0x41, kPress));
    EXPECT_FALSE(capture.OnKeyReport(0x41, kPress));
    EXPECT_TRUE(capture.OnKeyReport(0x41, kRelease));
    EXPECT_FALSE(capture.OnKeyReport(0x41, kRelease));
    // Pressed again after the release: a new key stroke.
    EXPECT_TRUE(capture.OnKeyReport(0x41, kPress));
    // Same code, other flags: another report (keypad Enter after Enter).
    EXPECT_TRUE(capture.OnKeyReport(0x0D, kPress));
    EXPECT_TRUE(capture.OnKeyReport(0x0D, kExtended));
    EXPECT_EQ(capture.keyNumber(), 0x74);

    // A dropped repeat leaves the captured key alone.
    EXPECT_TRUE(capture.OnKeyReport(0x42, kPress));
    EXPECT_TRUE(capture.OnKeyReport(0x43, kPress));
    EXPECT_FALSE(capture.OnKeyReport(0x43, kPress));
    EXPECT_EQ(capture.capturedName(), QStringLiteral("C"));
}

TEST_F(KeyCaptureTest, TheDialogIsToldEveryCountedReportAndNothingWithoutADialog)
{
    q5::test::MessageRecorder dialog;
    KeyCapture capture;

    // No dialog runs: nothing changes, not even the report that drops repeats.
    EXPECT_FALSE(capture.HandleKeyReport(0x41, kPress, nullptr));
    EXPECT_FALSE(capture.HandleKeyReport(0x41, kPress)); // no CSingleKeyDlg shown
    EXPECT_FALSE(capture.hasCapture());
    EXPECT_FALSE(capture.capturedVk().has_value());

    EXPECT_TRUE(capture.HandleKeyReport(0x41, kPress, &dialog));
    EXPECT_FALSE(capture.HandleKeyReport(0x41, kPress, &dialog));
    EXPECT_TRUE(capture.HandleKeyReport(0x41, kRelease, &dialog));
    EXPECT_TRUE(capture.HandleKeyReport(0x0D, kExtended, &dialog));
    ASSERT_TRUE(q5::test::WaitFor([&] { return dialog.received.size() >= 3; }));
    const std::vector<q5::test::ReceivedMessage> expected{
        {WM_SINGLEKEY_SHOW, 0x14, 0}, {WM_SINGLEKEY_SHOW, 0x14, 0}, {WM_SINGLEKEY_SHOW, 0x74, 0}};
    EXPECT_EQ(dialog.received, expected);
}

TEST_F(KeyCaptureTest, ARunKeepsOnlyItsOwnKeyForTheButton)
{
    KeyCapture capture;
    EXPECT_FALSE(capture.HidUsageOfCapture().has_value()) << "nothing reported yet";

    capture.OnKeyReport(0x41, kPress);
    capture.OnKeyReport(0x41, kRelease);
    EXPECT_EQ(capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x04));

    // The next run: the name goes and OK without a key leaves the button,
    // although the code of the earlier key is still known.
    capture.Reset();
    EXPECT_FALSE(capture.hasCapture());
    EXPECT_TRUE(capture.capturedName().isEmpty());
    EXPECT_EQ(capture.capturedVk(), std::optional<WParam>(0x41));
    EXPECT_FALSE(capture.HidUsageOfCapture().has_value());

    // Keys with a name but no usage, and keys with neither, give none either.
    for (const auto& [vk, flags] : {std::pair<WParam, LParam>{0x1D, kPress}, {0xAF, kExtended}, {0x141, 0}}) {
        capture.Reset();
        ASSERT_TRUE(capture.OnKeyReport(vk, flags));
        EXPECT_FALSE(capture.HidUsageOfCapture().has_value()) << "vk " << vk;
    }

    // Keypad Enter shows its own name but stores the usage of the code, Enter's.
    capture.Reset();
    capture.OnKeyReport(0x0D, kExtended);
    EXPECT_EQ(capture.capturedName(), QStringLiteral("Num Enter"));
    EXPECT_EQ(capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x28));
}

TEST_F(KeyCaptureTest, EnterPressedInTwoRunsInARowCountsInBoth)
{
    // The first run ends on the press of Enter; its release comes when no
    // dialog runs and is ignored.
    q5::test::MessageRecorder dialog;
    KeyCapture capture;
    capture.Reset();
    ASSERT_TRUE(capture.HandleKeyReport(0x0D, kPress, &dialog));
    EXPECT_FALSE(capture.HandleKeyReport(0x0D, kRelease, nullptr));

    capture.Reset();
    EXPECT_TRUE(capture.HandleKeyReport(0x0D, kPress, &dialog));
    EXPECT_EQ(capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x28));
}

TEST_F(KeyCaptureTest, LabelsOfSingleKeys)
{
    EXPECT_EQ(SingleKeyLabel(QStringLiteral("A")), QStringLiteral("Single (A )"));
    EXPECT_EQ(SingleKeyLabel(QString()), QStringLiteral("Single ( )"));
    EXPECT_EQ(SingleKeyLabelOfUsage(0x04), QStringLiteral("Single (A )"));
    EXPECT_EQ(SingleKeyLabelOfUsage(0x28), QStringLiteral("Single (Enter )"));
    EXPECT_EQ(SingleKeyLabelOfUsage(0x46), QStringLiteral("Single (PrtScr )"));
    // No key has usage 0 or 0x87: no name, not the name of a key without code.
    EXPECT_EQ(SingleKeyLabelOfUsage(0x00), QStringLiteral("Single ( )"));
    EXPECT_EQ(SingleKeyLabelOfUsage(0x87), QStringLiteral("Single ( )"));
}

// A path to a real shared library that exports none of the hook's functions.
QString LibraryWithoutHookExports()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&qVersion), &info) || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

TEST_F(KeyCaptureTest, HookLibraryWithoutLibraryOrExportsCallsNothing)
{
    q5::test::MessageRecorder window;
    struct Case
    {
        const char* what;
        QString path;
        bool loads;
    };
    const Case cases[] = {
        {"missing file", QStringLiteral(Q5_TEST_HELPER_DIR "/no-such-dir/libKBHook.so"), false},
        {"no path", QString(), false},
        {"library without the exports", LibraryWithoutHookExports(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        q5::test::LogCapture log;
        {
            HookLibrary hook(c.path);
            EXPECT_EQ(hook.isLoaded(), c.loads);
            for (auto which : {HookLibrary::Export::InstallHook, HookLibrary::Export::RemoveHook,
                               HookLibrary::Export::InstallMouseHook, HookLibrary::Export::RemoveMouseHook,
                               HookLibrary::Export::EnableHook})
                EXPECT_FALSE(hook.hasExport(which));
            EXPECT_FALSE(hook.InstallHook(&window));
            EXPECT_FALSE(hook.EnableHook(true));
            EXPECT_FALSE(hook.InstallMouseHook(&window));
            EXPECT_FALSE(hook.EnableHook(false));
            EXPECT_FALSE(hook.RemoveHook());
            EXPECT_FALSE(hook.RemoveMouseHook());
        }
        if (c.loads)
            EXPECT_EQ(log.Count("q5.keycapture", QStringLiteral("lacks the export")), 5);
        else
            EXPECT_EQ(log.Count("q5.keycapture", QStringLiteral("no key hook")), 1);
    }
    EXPECT_TRUE(window.received.empty());
}

TEST_F(KeyCaptureTest, HookLibraryLooksBesideTheProgram)
{
    EXPECT_EQ(HookLibrary::DefaultPath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/libKBHook.so"));
}

} // namespace
