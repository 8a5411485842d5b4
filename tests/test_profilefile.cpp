#include "platform/platformtest.h"
#include "public/datafolder.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

SettingsRecord Loaded(const QString& name, const DataFolder& folder)
{
    SettingsRecord r{};
    InitSettings(r);
    LoadProfile(r, name, folder);
    return r;
}

// The key names of one section in file order.
QStringList KeysOf(const QByteArray& text, const QString& section)
{
    QStringList keys;
    bool in = false;
    for (const QByteArray& line : text.split('\n')) {
        const QString l = QString::fromUtf8(line);
        if (l.startsWith(u'[')) {
            in = l == u'[' + section + u']';
            continue;
        }
        if (in && l.contains(u'='))
            keys << l.section(u'=', 0, 0);
    }
    return keys;
}

class FileCheckingWriter : public PointerSettingsWriter
{
public:
    explicit FileCheckingWriter(QString path) : m_path(std::move(path)) {}
    bool OpenKey(std::string_view) override
    {
        fileExistedAtFirstCall = calls++ == 0 ? QFile::exists(m_path) : fileExistedAtFirstCall;
        return true;
    }
    void SetValue(std::string_view, const QString&) override {}
    void CloseKey() override {}
    void SetDoubleClickTime(int) override {}
    int calls = 0;
    bool fileExistedAtFirstCall = true;

private:
    QString m_path;
};

} // namespace

TEST(ProfileFile, SaveAndLoadGiveBackTheSameRecord)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    SettingsRecord full = test::FullRecord();
    // Extremes of every kind of field.
    full.TrayEnabled = -1;
    full.groups[0].LedColor = 0xFFFFFFFE;
    full.groups[0].buttons[0].ButtonID = INT_MIN;
    full.groups[0].buttons[1].ButtonID = INT_MAX;
    full.groups[0].buttons[2].ButtonFunc = 255;
    full.groups[0].buttons[2].KeyNumber = 0;
    full.groups[0].buttons[2].RepeatType = 0;
    StoreFixedText(full.groups[4].buttons[9].Path, QString(259, u'p'));
    StoreFixedText(full.groups[4].buttons[9].MacroName, QString(49, u'\u00e9'));
    StoreFixedText(full.groups[4].MappingName, QString(259, u'\u7121'));
    std::memset(full.groups[1].buttons[3].KeySequence, 0xFF, kKeySequenceBytes);

    RecordingPointerSettingsWriter w;
    ASSERT_EQ(SaveProfile(full, S("Full"), folder, w), ProfileSaveResult::Saved);
    const SettingsRecord back = Loaded(S("Full"), folder);
    EXPECT_EQ(std::memcmp(&back, &full, sizeof full), 0);

    // A second save of the same record leaves the file byte for byte.
    const QByteArray first = test::ReadFile(dir.file(S("Profiles/Full.ini")));
    ASSERT_EQ(SaveProfile(back, S("Full"), folder, w), ProfileSaveResult::Saved);
    EXPECT_EQ(test::ReadFile(dir.file(S("Profiles/Full.ini"))), first);
    EXPECT_EQ(first, ProfileText(full)) << "the tool's text is the file's";
}

// The record and the files walk one table of a group's 32-bit fields. Each
// row on its own: saved under its key, read back into its own field, and
// marked unread by InitSettings, so a row that names the wrong field or key
// cannot hide behind another.
TEST(ProfileFile, EveryGroupFieldOfTheTableTravelsAlone)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    RecordingPointerSettingsWriter w;
    for (std::size_t i = 0; i < std::size(kGroupScalars); ++i) {
        const GroupScalar& row = kGroupScalars[i];
        const QString key = QString::fromUtf16(row.key);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(kGroupScalars[j].field, row.field) << key.toStdString();
            EXPECT_NE(QString::fromUtf16(kGroupScalars[j].key), key);
        }
        SettingsRecord r = test::FullRecord();
        InitSettings(r);
        EXPECT_EQ(r.groups[3].*(row.field), 0xFFFFFFFFu) << key.toStdString();
        r.groups[3].*(row.field) = 4321;
        ASSERT_EQ(SaveProfile(r, S("One"), folder, w), ProfileSaveResult::Saved);
        const QByteArray text = test::ReadFile(dir.file(S("Profiles/One.ini")));
        EXPECT_TRUE(text.contains("\n" + key.toUtf8() + "=4321\n")) << key.toStdString();
        const SettingsRecord back = Loaded(S("One"), folder);
        EXPECT_EQ(back.groups[3].*(row.field), 4321u) << key.toStdString();
        EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << key.toStdString();
    }
}

TEST(ProfileFile, SectionsAndKeysInWritingOrder)
{
    const QByteArray text = ProfileText(test::FullRecord());
    EXPECT_TRUE(
        text.startsWith("[Setting]\nProfile=3\nTrayEnabled=-1\nMouseButtons=7\nPollingRate=1\n[GROUP0]\n"));

    QStringList sections;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith('['))
            sections << QString::fromUtf8(line.mid(1, line.size() - 2));
    }
    QStringList expected{S("Setting")};
    for (int g = 0; g < 5; ++g) {
        expected << QStringLiteral("GROUP%1").arg(g);
        for (int n = 1; n <= 10; ++n)
            expected << QStringLiteral("ButtonAssigned%1_%2").arg(g).arg(n);
    }
    EXPECT_EQ(sections, expected);

    QStringList groupKeys =
        S("WheelScrollLines MouseSensitivity DoubleClickSpeed LiftDetectValue "
          "UniversalScrollEnabled AccelerationEnabled XYSensitivityEnabled MouseSpeedX "
          "MouseSpeedY OFASensitivity LedState FlashState LedColor DPI DPICurrentX DPICurrentY "
          "MappingName DPIStageNum DPIStageValue")
            .split(u' ');
    for (int n = 1; n <= 10; ++n)
        groupKeys << QStringLiteral("ButtonAssigned2_%1").arg(n);
    EXPECT_EQ(KeysOf(text, S("GROUP2")), groupKeys);
    EXPECT_EQ(KeysOf(text, S("ButtonAssigned2_7")),
              S("ButtonID RepeatType ButtonFunc KeyNumber MacroName Path").split(u' '));

    // LedColor as signed decimal, blocks as hex with checksum.
    SettingsRecord r = test::FullRecord();
    r.groups[0].LedColor = 0xFF0000;
    r.groups[1].LedColor = 0xFFFFFFFE;
    const QByteArray t2 = ProfileText(r);
    EXPECT_TRUE(t2.contains("[GROUP0]\nWheelScrollLines=2\n"));
    EXPECT_TRUE(t2.contains("\nLedColor=16711680\n"));
    EXPECT_TRUE(t2.contains("\nLedColor=-2\n"));
}

TEST(ProfileFile, AMissingFileLoadsAsValidatedDefaults)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    SettingsRecord raw = Loaded(S("Nothing"), folder);
    EXPECT_EQ(raw.Profile, 0u);
    EXPECT_EQ(raw.TrayEnabled, -1);
    EXPECT_EQ(raw.MouseButtons, 0xFFFFFFFFu);
    SettingsRecord v{};
    CheckSettings(v, raw);
    EXPECT_EQ(v.Profile, 0u);
    EXPECT_EQ(v.MouseButtons, 10u);
    EXPECT_EQ(v.PollingRate, 2u);
    EXPECT_EQ(v.TrayEnabled, -1);
    for (int gi = 0; gi < kGroupCount; ++gi) {
        const SettingsGroup& g = v.groups[gi];
        EXPECT_EQ(g.LedColor, 0u) << "the reader's default black is a valid colour";
        EXPECT_EQ(g.DPIStageValue[0].X, 9u);
        EXPECT_EQ(g.MouseSensitivity, 5u);
        EXPECT_EQ(FixedTextToString(g.MappingName), QString::number(gi + 1));
        for (int j = 0; j < kButtonCount; ++j) {
            EXPECT_EQ(g.buttons[j].ButtonFunc, kDefaultButtonFunc[j]);
            EXPECT_EQ(g.buttons[j].ButtonID, -1);
            EXPECT_EQ(g.buttons[j].KeyNumber, 255);
            EXPECT_EQ(g.buttons[j].RepeatType, 255);
        }
    }
}

TEST(ProfileFile, DamagedAndMissingValues)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    const QString path = dir.file(S("Profiles/Damaged.ini"));
    test::WriteFile(path, "[Setting]\r\nProfile=5\r\nTrayEnabled=-1\r\n"
                          "[GROUP0]\r\nDPIStageValue=00112233\r\nMouseSensitivity=0\r\nOFASensitivity=0\r\n"
                          "[GROUP1]\r\nDPIStageValue=zz\r\n"
                          "[ButtonAssigned0_1]\r\nPath=" +
                              QByteArray(300, 'x') + "\r\nButtonFunc=511\r\nKeyNumber=-2\r\n");
    SettingsRecord raw{};
    InitSettings(raw);
    std::memset(raw.groups[0].buttons[0].KeySequence, 0x5A, kKeySequenceBytes);
    LoadProfile(raw, S("Damaged"), folder);
    EXPECT_EQ(raw.groups[0].DPIStageValue[0].enabled, 0u) << "a damaged block leaves the stages cleared";
    EXPECT_EQ(raw.groups[0].buttons[0].KeySequence[100], 0x5A) << "a missing key block keeps what was there";
    EXPECT_EQ(FixedTextToString(raw.groups[0].buttons[0].Path), QString(259, u'x'));
    EXPECT_EQ(raw.groups[0].buttons[0].ButtonFunc, 0xFF) << "511 keeps its low eight bits";
    EXPECT_EQ(raw.groups[0].buttons[0].KeyNumber, 0xFE);

    SettingsRecord v{};
    CheckSettings(v, raw);
    EXPECT_EQ(v.Profile, 0u);
    EXPECT_EQ(v.TrayEnabled, -1);
    EXPECT_EQ(v.groups[0].MouseSensitivity, 5u);
    EXPECT_EQ(v.groups[0].OFASensitivity, 0u);
    for (int i = 0; i < kDpiStageCount; ++i) {
        EXPECT_EQ(v.groups[0].DPIStageValue[i].X, kDefaultDpiStage[i]);
        EXPECT_EQ(v.groups[1].DPIStageValue[i].Y, kDefaultDpiStage[i]);
    }
}

TEST(ProfileFile, SaveKeepsUnknownKeysAndWritesPointerSettingsOnlyAfterTheFile)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    const QString path = dir.file(S("Profiles/Keep.ini"));
    FileCheckingWriter w(path);
    w.fileExistedAtFirstCall = false;
    ASSERT_EQ(SaveProfile(test::FullRecord(), S("Keep"), folder, w), ProfileSaveResult::Saved);
    EXPECT_GT(w.calls, 0);
    EXPECT_TRUE(w.fileExistedAtFirstCall) << "a save that fails must leave the desktop alone";

    CIniFile(path).WriteString(S("GROUP1"), S("HostOnly"), S("kept"));
    CIniFile(path).WriteString(S("Extra"), S("Key"), S("kept too"));
    ASSERT_EQ(SaveProfile(test::FullRecord(), S("Keep"), folder, w), ProfileSaveResult::Saved);
    CIniFile ini(path);
    EXPECT_EQ(ini.GetString(S("GROUP1"), S("HostOnly")), S("kept"));
    EXPECT_EQ(ini.GetString(S("Extra"), S("Key")), S("kept too"));
}

TEST(ProfileFile, PointerSettingsThatCannotBeWrittenAreLoggedAndTheProfileIsSaved)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    RecordingPointerSettingsWriter w;
    w.failingKeys = {QString::fromLatin1(kMouseKey.data(), static_cast<qsizetype>(kMouseKey.size()))};
    test::LogCapture log;
    EXPECT_EQ(SaveProfile(test::FullRecord(), S("Logged"), folder, w), ProfileSaveResult::Saved);
    EXPECT_TRUE(QFile::exists(dir.file(S("Profiles/Logged.ini"))));
    ASSERT_EQ(log.Lines("q5.profiles").size(), 1);
    EXPECT_EQ(log.Count("q5.profiles", S("Logged")), 1);
    EXPECT_EQ(log.Count("q5.profiles", S("pointer settings")), 1);
}

TEST(ProfileFile, NamesThatAreNoFileNamesAreRefused)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    RecordingPointerSettingsWriter w;
    for (const QString& name : {S(""), S(".."), S("../escape"), S("a/b"), S("x\ny")}) {
        EXPECT_EQ(SaveProfile(test::FullRecord(), name, folder, w), ProfileSaveResult::NotAFileName)
            << name.toStdString();
        SettingsRecord r{};
        InitSettings(r);
        EXPECT_FALSE(LoadProfile(r, name, folder));
    }
    EXPECT_TRUE(w.values.empty()) << "nothing is written for a refused name";
    EXPECT_FALSE(QFile::exists(dir.file(S("escape.ini"))));
}

TEST(ProfileFile, SaveFailsWhenTheFolderIsMissing)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root() + S("absent/"));
    RecordingPointerSettingsWriter w;
    EXPECT_EQ(SaveProfile(test::FullRecord(), S("Default"), folder, w), ProfileSaveResult::NotWritten);
    EXPECT_TRUE(w.values.empty()) << "a save that failed leaves the desktop's settings alone";
}

TEST(MappingFile, CarriesOneGroupNumberedAsGroupZero)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("mine.map"));
    SettingsRecord src = test::FullRecord();
    ASSERT_TRUE(ExportMapping(src.groups[3], 3, path));

    const QByteArray text = test::ReadFile(path);
    EXPECT_TRUE(text.startsWith("[GROUP]\nWheelScrollLines="));
    EXPECT_FALSE(text.contains("MappingName"));
    EXPECT_FALSE(text.contains("[Setting]"));
    EXPECT_TRUE(text.contains("[ButtonAssigned0_10]"));
    EXPECT_FALSE(text.contains("ButtonAssigned3_"));
    EXPECT_EQ(KeysOf(text, S("GROUP")).size(), 18 + 10);

    SettingsRecord dst = test::FullRecord();
    const SettingsGroup before = dst.groups[1];
    ImportMapping(dst.groups[1], 1, path);
    const SettingsGroup& g = dst.groups[1];
    EXPECT_EQ(std::memcmp(g.buttons, src.groups[3].buttons, sizeof g.buttons), 0);
    EXPECT_EQ(g.LedColor, src.groups[3].LedColor);
    EXPECT_EQ(std::memcmp(g.DPIStageValue, src.groups[3].DPIStageValue, sizeof g.DPIStageValue), 0);
    EXPECT_EQ(std::memcmp(g.MappingName, before.MappingName, sizeof g.MappingName), 0)
        << "the name is the caller's to set";
}

TEST(MappingFile, ImportWithoutKeyBlocksKeepsThemAndIsNotValidated)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("partial.map"));
    test::WriteFile(path, "[GROUP]\nLedColor=42\n[ButtonAssigned0_1]\nMacroName=m\n");
    SettingsRecord r = test::FullRecord();
    const SettingsGroup before = r.groups[2];
    ImportMapping(r.groups[2], 2, path);
    const SettingsGroup& g = r.groups[2];
    EXPECT_EQ(g.LedColor, 42u);
    EXPECT_EQ(g.MouseSensitivity, 0xFFFFFFFFu) << "no validation after an import";
    EXPECT_EQ(g.DPIStageValue[0].enabled, 0u);
    for (int j = 0; j < kButtonCount; ++j) {
        EXPECT_EQ(std::memcmp(g.buttons[j].KeySequence, before.buttons[j].KeySequence, kKeySequenceBytes), 0);
        EXPECT_EQ(g.buttons[j].ButtonFunc, 255);
        EXPECT_EQ(g.buttons[j].RepeatType, 255);
        EXPECT_EQ(g.buttons[j].ButtonID, -1);
    }
    EXPECT_EQ(FixedTextToString(g.buttons[0].MacroName), S("m"));
    EXPECT_EQ(FixedTextToString(g.buttons[1].MacroName), QString());
}
