// The default skin set and factory files in the built program folder, checked
// against what each window reads. The lists of keys below are written from the
// windows' needs, not from the generator's description, so a window that would
// find a key missing fails here.

#include "public/datafolder.h"
#include "public/inifile.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"
#include "skin/imageprocess.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QString ProgramFolder()
{
    return QString::fromUtf8(Q5_BIN_DIR) + u'/';
}

QString SkinFolder()
{
    return ProgramFolder() + S("skins/");
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> keys;
    for (int k = first; k <= last; ++k)
        keys.push_back(k);
    return keys;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> keys;
    for (const auto& part : parts)
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

struct ImageSection
{
    QString name;
    QStringList keys;
};

struct PositionSection
{
    QString name;
    std::vector<int> keys;
};

struct WindowNeeds
{
    const char* skin;
    std::vector<ImageSection> images;
    std::vector<PositionSection> positions;
    bool shaped; // takes its shape from a mask
};

// Names the window in test output instead of dumping its bytes.
void PrintTo(const WindowNeeds& w, std::ostream* os)
{
    *os << w.skin;
}

const QStringList kFullSet = {S("Mask"), S("Main"), S("Over"), S("Down"), S("Disabled")};
const QStringList kNoMask = {S("Main"), S("Over"), S("Down"), S("Disabled")};

std::vector<WindowNeeds> Windows()
{
    return {
        {"skin_main",
         {{S("Screen"), kFullSet + QStringList{S("Main_a"), S("Over_a"), S("Down_a")}}},
         {{S("BUTTONPOS"), Range(1, 20)}, {S("MOUSEBUTTONPOS"), Range(0, 9)}},
         true},
        {"skin_left",
         {{S("Screen_0"), kFullSet}, {S("Screen_1"), kFullSet}, {S("Screen_2"), kFullSet}},
         // Keys 9 to 13 name no control.
         {{S("BUTTON_INFO"), Join({Range(1, 8), Range(14, 57)})}, {S("MACRO_BUTTON_INFO"), Range(1, 3)}},
         true},
        {"skin_macro", {{S("Screen"), kFullSet}}, {{S("BUTTON_POS"), Range(1, 35)}}, true},
        {"skin_singleKey", {{S("Screen"), kFullSet}}, {{S("BUTTONPOS"), Range(1, 4)}}, true},
        {"skin_editMenu", {{S("Screen"), kNoMask}}, {{S("BUTTONPOS"), Range(1, 3)}}, false},
        {"skin_profile_menu", {{S("Screen"), kNoMask}}, {{S("BUTTONPOS"), Range(1, 4)}}, false},
        {"skin_programs", {{S("Screen"), kFullSet}}, {{S("BUTTONPOS"), Range(1, 6)}}, true},
        {"skin_running", {{S("Screen"), kFullSet}}, {{S("BUTTONPOS"), Range(1, 4)}}, true},
        {"skin_DPI",
         {{S("Screen"), {S("Main"), S("Over"), S("Down")}}},
         {{S("BUTTONPOS"), Range(1, 8)}},
         false},
        {"skin_color", {{S("Screen"), {S("Main")}}}, {{S("BUTTON_INFO"), Range(1, 229)}}, false},
        {"skin_warn",
         {{S("Screen_1"), kFullSet}, {S("Screen_2"), kFullSet}},
         {{S("BUTTONPOS_1"), {1}}, {S("BUTTONPOS_2"), {1, 2}}},
         true},
    };
}

class SkinFile
{
public:
    explicit SkinFile(const char* skin) : m_ini(SkinFolder() + S(skin) + S(".ini")) {}

    QString Value(const QString& section, const QString& key) const { return m_ini.GetString(section, key); }
    QImage Picture(const QString& section, const QString& key) const
    {
        return LoadImageFile(SkinFolder() + Value(section, key));
    }
    ButtonInfo Position(const QString& section, int key) const
    {
        return ParseButtonInfo(Value(section, QString::number(key)));
    }
    QRect Rect(const QString& section, int key) const { return Position(section, key).rect.toQRect(); }

private:
    CIniFile m_ini;
};

class SkinSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Picture decoders are plug-ins, found through the application. Never
        // deleted: the process ends with it.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_skinset";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
};

class WindowSkinTest : public SkinSetTest, public ::testing::WithParamInterface<WindowNeeds>
{
};

TEST_P(WindowSkinTest, HasEveryKeyAndConsistentPictures)
{
    const WindowNeeds& w = GetParam();
    ASSERT_TRUE(QFile::exists(SkinFolder() + S(w.skin) + S(".ini"))) << w.skin;
    const SkinFile skin(w.skin);

    QSize size;
    for (const ImageSection& section : w.images) {
        for (const QString& key : section.keys) {
            SCOPED_TRACE(QStringLiteral("%1 [%2] %3").arg(S(w.skin), section.name, key).toStdString());
            ASSERT_FALSE(skin.Value(section.name, key).isEmpty());
            const QImage image = skin.Picture(section.name, key);
            ASSERT_FALSE(image.isNull());
            // Every full-window picture of a window has the window's size.
            if (!size.isValid())
                size = image.size();
            EXPECT_EQ(image.size(), size);
            if (key == S("Mask")) {
                // White is outside, so a rounded window has white corners and
                // an inside that is not white.
                const QImage mask = image.convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(mask.pixel(0, 0), qRgb(255, 255, 255));
                EXPECT_NE(mask.pixel(mask.width() / 2, mask.height() / 2), qRgb(255, 255, 255));
            }
        }
    }
    EXPECT_EQ(w.shaped, !skin.Value(w.images.front().name, S("Mask")).isEmpty());

    for (const PositionSection& section : w.positions) {
        for (int key : section.keys) {
            SCOPED_TRACE(QStringLiteral("%1 [%2] %3").arg(S(w.skin), section.name).arg(key).toStdString());
            ASSERT_FALSE(skin.Value(section.name, QString::number(key)).isEmpty());
            const ButtonInfo info = skin.Position(section.name, key);
            const QRect r = info.rect.toQRect();
            EXPECT_GT(r.width(), 0);
            EXPECT_GT(r.height(), 0);
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            // A "TRUE" anywhere in a record would show its button pressed.
            EXPECT_EQ(info.flag, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowSkinTest, ::testing::ValuesIn(Windows()),
                         [](const ::testing::TestParamInfo<WindowNeeds>& param) {
                             return std::string(param.param.skin);
                         });

// Controls the user acts on must look different under the pointer, held down
// and disabled.
TEST_F(SkinSetTest, ButtonsHaveDistinctLooks)
{
    struct Case
    {
        const char* skin;
        const char* section;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"skin_main", "BUTTONPOS", Join({Range(1, 8), Range(10, 15), {17}})},
        {"skin_main", "MOUSEBUTTONPOS", Range(0, 9)},
        {"skin_macro", "BUTTON_POS", Join({Range(1, 4), Range(6, 15), {19, 26, 27, 29, 30, 31}})},
        {"skin_singleKey", "BUTTONPOS", {1, 2}},
        {"skin_profile_menu", "BUTTONPOS", {1, 2, 4}},
        {"skin_programs", "BUTTONPOS", {1, 2, 3, 6}},
        {"skin_running", "BUTTONPOS", {1, 2}},
    };
    for (const Case& c : cases) {
        const SkinFile skin(c.skin);
        const QImage main = skin.Picture(S("Screen"), S("Main"));
        const QImage over = skin.Picture(S("Screen"), S("Over"));
        const QImage down = skin.Picture(S("Screen"), S("Down"));
        const QImage disabled = skin.Picture(S("Screen"), S("Disabled"));
        for (int key : c.keys) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(S(c.skin), S(c.section)).arg(key).toStdString());
            const QRect r = skin.Rect(S(c.section), key);
            const QImage looks[] = {main.copy(r), over.copy(r), down.copy(r), disabled.copy(r)};
            for (int a = 0; a < 4; ++a) {
                for (int b = a + 1; b < 4; ++b)
                    EXPECT_NE(looks[a], looks[b]) << "looks " << a << " and " << b << " are the same";
            }
        }
    }
}

// The second set of looks belongs to the panel button alone.
TEST_F(SkinSetTest, MainWindowAlternateLooksChangeOnlyThePanelButton)
{
    const SkinFile skin("skin_main");
    const QRect pull = skin.Rect(S("BUTTONPOS"), 15);
    ASSERT_FALSE(pull.isEmpty());
    for (const char* look : {"Main", "Over", "Down"}) {
        SCOPED_TRACE(look);
        QImage first = skin.Picture(S("Screen"), S(look)).convertToFormat(QImage::Format_RGB32);
        QImage second = skin.Picture(S("SCREEN"), S(look) + S("_a")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(first.size(), second.size());
        EXPECT_NE(first.copy(pull), second.copy(pull));
        for (QImage* image : {&first, &second}) {
            for (int y = pull.top(); y <= pull.bottom(); ++y)
                std::memset(image->scanLine(y) + pull.left() * 4, 0, size_t(pull.width()) * 4);
        }
        EXPECT_EQ(first, second);
    }
}

TEST_F(SkinSetTest, PanelDecorationLiesInItsDoubleClickArea)
{
    const QRect area(QPoint(178, 344), QPoint(221, 385));
    const QRect decoration = SkinFile("skin_left").Rect(S("BUTTON_INFO"), 50);
    EXPECT_TRUE(area.contains(decoration));
}

TEST_F(SkinSetTest, PaletteOffersNoColourTheDialogRefuses)
{
    const SkinFile skin("skin_color");
    const QImage main = skin.Picture(S("Screen"), S("Main"));
    ASSERT_FALSE(main.isNull());
    QSet<QRgb> colours;
    bool black = false;
    for (int key = 1; key <= 229; ++key) {
        const ButtonInfo::Rect r = skin.Position(S("BUTTON_INFO"), key).rect;
        // The dialog reads the picture at the cell's centre.
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(main.rect().contains(centre)) << key;
        const QColor c = main.pixelColor(centre);
        const bool refused = c.red() <= 15 && c.green() <= 15 && c.blue() <= 15 && c != QColor(0, 0, 0);
        EXPECT_FALSE(refused) << "cell " << key << " shows " << c.name().toStdString();
        // A cell is one flat colour, so a highlight frame drawn inside it
        // never changes what is read.
        EXPECT_EQ(main.pixelColor(r.left + 2, r.top + 2), c) << key;
        black = black || c == QColor(0, 0, 0);
        colours.insert(c.rgb());
    }
    EXPECT_TRUE(black) << "no cell turns the LED off";
    EXPECT_GT(colours.size(), 220);
}

TEST_F(SkinSetTest, DpiButtonsNameTheirResolutions)
{
    // The dialog captions each button with its record's text; button k
    // returns the k-th resolution step.
    const SkinFile skin("skin_DPI");
    const char* resolutions[] = {"400", "800", "1600", "2400", "3200", "4000", "4800", "5600"};
    for (int k = 1; k <= 8; ++k) {
        const QString text = skin.Position(S("BUTTONPOS"), k).text;
        EXPECT_TRUE(text.startsWith(S(resolutions[k - 1]) + u' ')) << k << ": " << text.toStdString();
    }
}

TEST_F(SkinSetTest, WarningBoxKeepsItsTextRectangleClear)
{
    // The program draws the message at fixed coordinates in both kinds.
    const QRect text(QPoint(73, 29), QPoint(299, 112));
    const SkinFile skin("skin_warn");
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const QImage main = skin.Picture(S("Screen_%1").arg(kind), S("Main"));
        ASSERT_TRUE(main.rect().contains(text));
        for (int key = 1; key <= kind; ++key) {
            const QRect button = skin.Rect(S("BUTTONPOS_%1").arg(kind), key);
            EXPECT_GT(button.top(), text.bottom()) << "button " << key;
        }
    }
}

TEST_F(SkinSetTest, StringTableHasEveryText)
{
    struct Needs
    {
        const char* section;
        std::vector<int> keys;
    };
    const Needs needs[] = {
        {"STRING_MAIN", Join({Range(3, 8), Range(10, 14), {16}, Range(18, 20)})},
        {"STRING_LEFT", Join({Range(1, 8), Range(14, 30), Range(42, 49), {51}, Range(53, 56)})},
        {"STRING_LEFT_MACRO_MENU", {1, 2}},
        {"STRING_MACRO_EDIT", Range(1, 25)},
        {"STRING_SINGLE_KEY", {1, 2, 4, 5}},
        {"STRING_MENUEDIT_DIALOG_1", Range(1, 3)},
        {"STRING_MENUEDIT_DIALOG_2", Range(1, 3)},
        {"STRING_PROFILE_MENU", {1, 2, 3}},
        {"STRING_PROGRAMS", Range(1, 5)},
        // Button captions 1 to 3, messages 4 to 24.
        {"STRING_WARNING", Range(1, 24)},
        // Every code a menu offers (1 to 45, 48; headers included) and the
        // defaults 46 and 47 that labels show.
        {"STRING_FUNCTION", Range(1, 48)},
    };
    const CIniFile strings(SkinFolder() + S("string.ini"));
    for (const Needs& n : needs) {
        for (int key : n.keys) {
            EXPECT_FALSE(strings.GetString(S(n.section), QString::number(key)).trimmed().isEmpty())
                << n.section << " " << key;
        }
    }
    // The support button opens a section of the help page shipped beside the program.
    const QString support = strings.GetString(S("LINKS"), S("Support"));
    ASSERT_EQ(support, S("help/index.html#support"));
    const QByteArray help = test::ReadFile(ProgramFolder() + S("help/index.html"));
    EXPECT_TRUE(help.contains("<h2 id=\"support\">"));
    EXPECT_EQ(
        strings.GetString(S("STRING_WARNING"), S("17")),
        S("Your settings are saved, but the mouse service did not take them over. Check that the mouse is "
          "connected and the device service is running, then press Apply again."));
}

TEST_F(SkinSetTest, MenuPicturesHaveTheirNamesAndRoomForTheLongestMenu)
{
    // Entry heights: 16 in a main menu; 17 in a sub-menu, whose window is one
    // row taller than its entries.
    struct Menu
    {
        int number;
        int minimumHeight;
    };
    const Menu menus[] = {
        {1, 10 * 16},     // main function menu: ten entries
        {2, 10 * 17 + 1}, // sub-menus of entries 1..4: at most ten entries
        {3, 3 * 17 + 1},  // sub-menu of code 32: three entries
        {4, 5 * 16},      // short menu of buttons 9 and 10
    };
    for (const Menu& m : menus) {
        QSize size;
        for (const char* look : {"normal", "over", "down"}) {
            const QString name = S("menu%1_%2.jpg").arg(m.number).arg(S(look));
            SCOPED_TRACE(name.toStdString());
            const QImage image = LoadImageFile(SkinFolder() + name);
            ASSERT_FALSE(image.isNull());
            EXPECT_GE(image.height(), m.minimumHeight);
            if (!size.isValid())
                size = image.size();
            EXPECT_EQ(image.size(), size);
        }
    }
}

TEST_F(SkinSetTest, FactoryProfileLoadsToItsValidatedSelf)
{
    const test::TempDataFolder temp;
    ASSERT_TRUE(QFile::copy(ProgramFolder() + S("config.ini"), temp.file(S("Profiles/Default.ini"))));
    const DataFolder folder(temp.root());

    SettingsRecord loaded{};
    InitSettings(loaded);
    ASSERT_TRUE(LoadProfile(loaded, S("Default"), folder));
    SettingsRecord validated{};
    CheckSettings(validated, loaded);
    EXPECT_EQ(std::memcmp(&loaded, &validated, sizeof loaded), 0);

    // And it is the factory default of every group.
    for (int g = 0; g < kGroupCount; ++g) {
        EXPECT_EQ(loaded.groups[g].LedColor, kDefaultLedColor[g]);
        for (int b = 0; b < kButtonCount; ++b)
            EXPECT_EQ(loaded.groups[g].buttons[b].ButtonFunc, kDefaultButtonFunc[b]);
    }
}

TEST_F(SkinSetTest, FactoryManagementFilesStartWithTheDefaultProfileAndNoMacros)
{
    const CIniFile profiles(ProgramFolder() + S("profile_manage.ini"));
    EXPECT_EQ(profiles.GetInt(S("PROILE_COUNT"), S("1"), -1), 1);
    EXPECT_EQ(profiles.GetString(S("PROILE_LIST"), S("1")), S("Default"));
    EXPECT_EQ(profiles.GetString(S("CURRENT_PROFILE"), S("1")), S("Default"));
    EXPECT_EQ(profiles.GetInt(S("MOUSE_PLUG_IN"), S("1"), -1), 1);
    const CIniFile macros(ProgramFolder() + S("macro_manage.ini"));
    EXPECT_EQ(macros.GetInt(S("MACRO_COUNT"), S("1"), -1), 0);
    EXPECT_TRUE(QFile::exists(ProgramFolder() + S("macrolist.ini")));
}

TEST_F(SkinSetTest, HelpPageIsSelfContained)
{
    const QByteArray page = test::ReadFile(ProgramFolder() + S("help/index.html"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains("<html"));
    // Nothing is fetched: no external scripts, styles, pictures or fonts.
    for (const char* outside : {"src=\"http", "href=\"http", "<link", "<script", "url(http", "@import"})
        EXPECT_FALSE(page.contains(outside)) << outside;
}

TEST_F(SkinSetTest, HelpPageDoesNotSendEnterToAcceptAKey)
{
    // The single-key window takes Enter as the key to assign; the page must
    // not offer it as a way to accept another key.
    const QString page = QString::fromUtf8(test::ReadFile(ProgramFolder() + S("help/index.html")));
    const qsizetype single = page.indexOf(S("<b>Single key</b>"));
    ASSERT_GE(single, 0);
    const QString item = page.mid(single, page.indexOf(S("</li>"), single) - single).simplified();
    EXPECT_FALSE(item.contains(S("(or <kbd>Enter</kbd>)"))) << item.toStdString();
    EXPECT_TRUE(item.contains(S("click <span class=\"ui\">OK</span>"))) << item.toStdString();
    EXPECT_TRUE(item.contains(S("gives the button <kbd>Enter</kbd>"))) << item.toStdString();
}

} // namespace
