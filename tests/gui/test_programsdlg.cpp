// The programs linked to a profile: the "Programs…" dialog offscreen with the
// generated skin, scripted file dialogs and warnings, and real files in a
// temporary data folder; and the profile menu's button that opens it.
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "platform/services.h"
#include "profiles/profilemenu.h"
#include "profiles/programsdlg.h"
#include "public/applinks.h"
#include "public/inifile.h"
#include "public/profilemanage.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace q5;
using platform::ScriptedFileDialogs;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class ProgramsDlgTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        CIniFile manage(Data().profileManagePath());
        manage.WriteInt(S("PROILE_COUNT"), S("1"), 2);
        manage.WriteString(S("PROILE_LIST"), S("1"), S("Default"));
        manage.WriteString(S("PROILE_LIST"), S("2"), S("Arena"));
        manage.WriteString(S("CURRENT_PROFILE"), S("1"), S("Default"));
        m_game = m_data.file(S("games/arena"));
        QDir().mkpath(m_data.file(S("games")));
        test::WriteFile(m_game, "x");
    }

    DataFolder Data() const { return DataFolder(m_data.root()); }
    QStringList Shown(const CProgramsDlg& dialog) const
    {
        QStringList texts;
        for (int i = 0; i < dialog.List()->count(); ++i)
            texts << dialog.List()->item(i)->text();
        return texts;
    }

    test::TempDataFolder m_data;
    ScriptedFileDialogs m_dialogs;
    ScriptedWarnings m_warnings;
    QString m_game;
};

TEST_F(ProgramsDlgTest, AddAndRemoveChangeTheLinksAtOnce)
{
    ASSERT_EQ(AppLinks(Data()).Link(S("Default"), S("/usr/bin/desktop-thing")), AppLinks::Outcome::Done);
    CProgramsDlg dialog(S("Arena"), Data(), m_dialogs);
    EXPECT_TRUE(Shown(dialog).isEmpty()) << "only the profile's own programs";
    EXPECT_FALSE(dialog.Button(CProgramsDlg::kRemove)->isEnabled());

    m_dialogs.QueueAnswer(QString()); // cancelled
    m_dialogs.QueueAnswer(m_game);
    dialog.Button(CProgramsDlg::kAdd)->click();
    EXPECT_TRUE(Shown(dialog).isEmpty());
    dialog.Button(CProgramsDlg::kAdd)->click();
    ASSERT_EQ(m_dialogs.requests().size(), 2u);
    EXPECT_EQ(m_dialogs.requests()[0].startPath, S("/usr/bin"));
    EXPECT_EQ(Shown(dialog), QStringList{m_game});
    EXPECT_EQ(AppLinks(Data()).ProfileOf(m_game), S("Arena"));

    ASSERT_TRUE(dialog.Button(CProgramsDlg::kRemove)->isEnabled()) << "the new entry is selected";
    dialog.Button(CProgramsDlg::kRemove)->click();
    EXPECT_TRUE(Shown(dialog).isEmpty());
    EXPECT_FALSE(AppLinks(Data()).ProfileOf(m_game));
    EXPECT_EQ(AppLinks(Data()).ProfileOf(S("/usr/bin/desktop-thing")), S("Default"));
    EXPECT_TRUE(m_warnings.requests().empty());
}

TEST_F(ProgramsDlgTest, LinksThatCannotBeSavedAreReportedAndNotShown)
{
    // The atomic write's temporary file cannot be made: a folder has its name.
    ASSERT_TRUE(QDir().mkpath(m_data.file(S(".app_profiles.ini.tmp"))));
    CProgramsDlg dialog(S("Arena"), Data(), m_dialogs);
    m_dialogs.QueueAnswer(m_game);
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    dialog.Button(CProgramsDlg::kAdd)->click();
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::LinksNotWritten});
    EXPECT_TRUE(Shown(dialog).isEmpty());
}

TEST_F(ProgramsDlgTest, ProfileMenuOpensItForTheSelectedProfile)
{
    QWidget owner;
    QStringList names{S("Default"), S("Arena")};
    CProfileMenu menu(&owner, names, DataFolders{S(Q5_BIN_DIR "/"), Data()}, m_dialogs);
    menu.Create();
    ASSERT_NE(menu.ProgramsButton(), nullptr);
    menu.List()->setCurrentRow(1);

    QString heading;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CProgramsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        heading = dialog->findChild<CBitmapBtn*>(S("BUTTONPOS_5"))->GetCaption();
        dialog->Button(CProgramsDlg::kClose)->click();
        closed = !dialog->isVisible();
    });
    menu.ProgramsButton()->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(heading.contains(S("Arena"))) << heading.toStdString();
    EXPECT_EQ(CurrentProfileName(Data()), S("Default")) << "opening the programs chooses nothing";
}

} // namespace
