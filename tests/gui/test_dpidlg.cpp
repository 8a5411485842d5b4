// The DPI pop-up, offscreen, on the generated default skin.
#include "dialogs/dpidlg.h"
#include "gui/guitest.h"
#include "public/inifile.h"
#include "skin/bitmapbtn.h"
#include "skin/imageprocess.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using namespace q5;

namespace {

QString BuiltSkin(const QString& name)
{
    return QStringLiteral(Q5_BIN_DIR "/skins/") + name;
}

ButtonInfo SkinRecord(int k)
{
    return ParseButtonInfo(CIniFile(BuiltSkin(QStringLiteral("skin_DPI.ini")))
                               .GetString(QStringLiteral("BUTTONPOS"), QString::number(k), QString()));
}

void PressKey(QWidget& window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
}

class DpiDlgTest : public test::ScopedBuiltSkinTest
{
};

} // namespace

TEST_F(DpiDlgTest, EachButtonSitsAtItsRecordAndEndsWithItsCode)
{
    const int expected[] = {4, 9, 18, 27, 36, 44, 53, 62};
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(testing::Message() << "button " << k);
        CDPIDlg dialog;
        dialog.SetPosition(120, 80);
        CBitmapBtn* button = dialog.Button(k);
        ASSERT_NE(button, nullptr);
        const ButtonInfo record = SkinRecord(k);
        EXPECT_EQ(button->geometry(), record.rect.toQRect());
        EXPECT_FALSE(record.text.isEmpty());
        EXPECT_EQ(button->GetCaption(), record.text) << "labels come from the records";
        EXPECT_EQ(button->TextAlign(), 3);

        const int result = test::ExecAndAct<CDPIDlg>(dialog, [&](CDPIDlg& d) {
            EXPECT_EQ(d.pos(), QPoint(120, 80));
            EXPECT_EQ(d.size(), d.Pictures().size);
            button->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.ResultCode(), expected[k - 1]);
    }
    CDPIDlg dialog;
    EXPECT_EQ(dialog.Button(0), nullptr);
    EXPECT_EQ(dialog.Button(9), nullptr);
}

TEST_F(DpiDlgTest, EscapeLeavesItOpenAndTheWindowSystemsCloseCancels)
{
    CDPIDlg dialog;
    bool openAfterEscape = false;
    const int result = test::ExecAndAct<CDPIDlg>(dialog, [&](CDPIDlg& d) {
        PressKey(d, Qt::Key_Escape);
        // A focused button passes the key on to the dialog.
        PressKey(*d.Button(3), Qt::Key_Escape);
        openAfterEscape = d.isVisible();
        ASSERT_NE(d.windowHandle(), nullptr);
        d.windowHandle()->close();
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.ResultCode(), 0) << "no code without a click";
}

// A skin without the eighth record still opens; that button has no area, so
// no click can give its code.
TEST_F(DpiDlgTest, AMissingRecordGivesAButtonWithoutArea)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("skins")));
    const QString skins = folder.path() + QStringLiteral("/skins/");
    const CIniFile built(BuiltSkin(QStringLiteral("skin_DPI.ini")));
    QFile ini(skins + QStringLiteral("skin_DPI.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    QByteArray text = "[Screen]\n";
    for (const char* key : {"Main", "Over", "Down"}) {
        const QString picture = built.GetString(QStringLiteral("Screen"), QString::fromUtf8(key), QString());
        ASSERT_TRUE(QFile::copy(BuiltSkin(picture), skins + picture)) << picture.toStdString();
        text += QByteArray(key) + '=' + picture.toUtf8() + '\n';
    }
    text += "[BUTTONPOS]\n";
    for (int k = 1; k <= 7; ++k)
        text += QByteArray::number(k) + '=' +
                built.GetString(QStringLiteral("BUTTONPOS"), QString::number(k), QString()).toUtf8() + '\n';
    ini.write(text);
    ini.close();
    SetSkinProgramFolder(folder.path());

    CDPIDlg dialog;
    EXPECT_EQ(dialog.Button(7)->geometry(), SkinRecord(7).rect.toQRect());
    EXPECT_TRUE(dialog.Button(8)->geometry().isEmpty());
    EXPECT_EQ(dialog.childAt(dialog.Button(8)->geometry().topLeft()), nullptr);
}
