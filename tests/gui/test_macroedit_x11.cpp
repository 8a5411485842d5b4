// The macro editor recording through the real key-hook library: keys and a
// mouse click sent with XTest on a private X server become rows. The editor
// stays offscreen; only the hook library talks to the server.
#include "macroeditor/macroedit.h"

#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "keycapture/keycapture.h"
#include "macros/keytables.h"
#include "platform/platformtest.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "support/testsupport.h"
#include "support/xvfb.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace q5;
using q5::test::RunXdotool;
using q5::test::WaitFor;

namespace {

const QString kLibrary = QStringLiteral(Q5_BIN_DIR "/" Q5_HOOK_LIBRARY_NAME);

class MacroEditX11Test : public test::ScopedBuiltSkinTest
{
protected:
    q5::test::ScopedRuntimeDir m_runtime;

    void SetUp() override
    {
        ScopedBuiltSkinTest::SetUp();
        ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
        m_display.emplace(m_server.display());
        ASSERT_TRUE(QFileInfo::exists(kLibrary)) << kLibrary.toStdString() << " is missing";
    }

    q5::test::XvfbServer m_server;
    std::optional<q5::test::ScopedDisplay> m_display;
    test::TempDataFolder m_dir;
    DataFolder m_folder{m_dir.root()};
    MacroBuffer m_buffer{};
    MacroNameList m_names;
    platform::ScriptedFileDialogs m_dialogs;
    ScriptedWarnings m_warnings;
};

TEST_F(MacroEditX11Test, RecordsTypedKeysAndClicksUntilStopped)
{
    HookLibrary hook(kLibrary);
    ASSERT_TRUE(hook.isLoaded()) << hook.errorString().toStdString();
    ClearMacroBuffer(m_buffer);
    {
        CMacroEdit editor(m_buffer, m_names, m_folder, &hook, &m_dialogs, nullptr);
        editor.SetNewMacro(true);
        editor.show();

        // Installed but disabled until Record: nothing is heard.
        ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("z")}));
        editor.button(CMacroEdit::kRecord)->click();
        ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}));
        ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(WaitFor([&] { return editor.list()->count() == 6; }));
        editor.button(CMacroEdit::kStop)->click();

        ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("c")}));
        QCoreApplication::processEvents();
        EXPECT_EQ(editor.list()->count(), 6);
        const std::uint8_t codes[] = {0x14, 0x14, 0x2F, 0x2F, kKeyMouseLeft, kKeyMouseLeft};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(m_buffer.entries[2 * i].code, codes[i]) << i;
            EXPECT_EQ(m_buffer.entries[2 * i].param, i % 2 == 0 ? 1 : 0) << i;
        }
        EXPECT_EQ(MacroBalance(m_buffer), 0);
        EXPECT_TRUE(editor.list()->item(4)->text().startsWith(QStringLiteral("Left Button       ")));
    }
    // The editor removed both hooks when it went: the library posts nothing
    // through it any more.
    ASSERT_TRUE(hook.EnableHook(true));
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("d")}));
    QCoreApplication::processEvents();
}

} // namespace
