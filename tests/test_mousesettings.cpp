#include "public/mousesettings.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace q5;
using Value = RecordingPointerSettingsWriter::Value;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(MouseSettings, ConversionsOfTheCurrentGroup)
{
    const struct
    {
        std::uint32_t dblClick, sensitivity, accel, universal, lines;
        int ms, sens, speed, t1, t2, wheel;
    } cases[] = {
        {1, 5, 1, 1, 7, 900, 10, 1, 6, 10, -1},
        {6, 1, 0, 0, 7, 550, 2, 0, 0, 0, 7},
        {10, 10, 0, 0, 1, 270, 20, 0, 0, 0, 1},
        {0, 3, 1, 0, 10, 970, 6, 1, 6, 10, 10},
    };
    for (const auto& c : cases) {
        SettingsRecord r = test::FullRecord();
        r.Profile = 2;
        SettingsGroup& g = r.groups[2];
        g.DoubleClickSpeed = c.dblClick;
        g.MouseSensitivity = c.sensitivity;
        g.AccelerationEnabled = c.accel;
        g.UniversalScrollEnabled = c.universal;
        g.WheelScrollLines = c.lines;

        RecordingPointerSettingsWriter w;
        EXPECT_EQ(WriteWindowsMouseSettings(r, w), 1);
        const std::vector<Value> expected = {
            {S("Control Panel\\Mouse"), S("DoubleClickSpeed"), QString::number(c.ms)},
            {S("Control Panel\\Mouse"), S("MouseSensitivity"), QString::number(c.sens)},
            {S("Control Panel\\Mouse"), S("MouseSpeed"), QString::number(c.speed)},
            {S("Control Panel\\Mouse"), S("MouseThreshold1"), QString::number(c.t1)},
            {S("Control Panel\\Mouse"), S("MouseThreshold2"), QString::number(c.t2)},
            {S("Control Panel\\Desktop"), S("WheelScrollLines"), QString::number(c.wheel)},
        };
        EXPECT_EQ(w.values, expected) << "double-click step " << c.dblClick;
    }
}

// A profile that holds the factory pointer and wheel values leaves the
// desktop's own speed, acceleration and wheel alone; each part the profile
// does set is written whole.
TEST(MouseSettings, OnlyWhatTheProfileSetsReachesTheDesktop)
{
    const struct
    {
        const char* what;
        std::uint32_t sensitivity, accel, universal, lines;
        std::vector<const char*> written;
    } cases[] = {
        {"factory", 5, 0, 0, 3, {"DoubleClickSpeed"}},
        {"own speed",
         7,
         0,
         0,
         3,
         {"DoubleClickSpeed", "MouseSensitivity", "MouseSpeed", "MouseThreshold1", "MouseThreshold2"}},
        {"acceleration",
         5,
         1,
         0,
         3,
         {"DoubleClickSpeed", "MouseSensitivity", "MouseSpeed", "MouseThreshold1", "MouseThreshold2"}},
        {"own wheel", 5, 0, 0, 5, {"DoubleClickSpeed", "WheelScrollLines"}},
        {"page scrolling", 5, 0, 1, 3, {"DoubleClickSpeed", "WheelScrollLines"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRecord r = test::FullRecord();
        r.Profile = 1;
        SettingsGroup& g = r.groups[1];
        g.MouseSensitivity = c.sensitivity;
        g.AccelerationEnabled = c.accel;
        g.UniversalScrollEnabled = c.universal;
        g.WheelScrollLines = c.lines;
        RecordingPointerSettingsWriter w;
        EXPECT_EQ(WriteWindowsMouseSettings(r, w), 1);
        std::vector<QString> names;
        for (const Value& v : w.values)
            names.push_back(v.name);
        std::vector<QString> expected;
        for (const char* name : c.written)
            expected.push_back(S(name));
        EXPECT_EQ(names, expected);
    }
    // A desktop key that cannot be opened is not even tried without a wheel
    // value to write.
    SettingsRecord factory = test::FullRecord();
    ResetGroup(factory, CurrentGroupIndex(factory));
    RecordingPointerSettingsWriter noDesktop;
    noDesktop.failingKeys = {S("Control Panel\\Desktop")};
    EXPECT_EQ(WriteWindowsMouseSettings(factory, noDesktop), 1);
}

TEST(MouseSettings, FailingKeysStopWhereTheyFail)
{
    SettingsRecord r = test::FullRecord();
    RecordingPointerSettingsWriter noMouse;
    noMouse.failingKeys = {S("Control Panel\\Mouse")};
    EXPECT_EQ(WriteWindowsMouseSettings(r, noMouse), -1);
    EXPECT_TRUE(noMouse.values.empty());

    RecordingPointerSettingsWriter noDesktop;
    noDesktop.failingKeys = {S("Control Panel\\Desktop")};
    EXPECT_EQ(WriteWindowsMouseSettings(r, noDesktop), -1);
    EXPECT_EQ(noDesktop.values.size(), 5u) << "the mouse values stay written";
}

TEST(MouseSettings, ImmediateDoubleClickTime)
{
    const struct
    {
        unsigned step;
        int ms;
    } cases[] = {{0, 830}, {1, 830}, {6, 480}, {10, 200}, {11, 200}, {4000000000u, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(ImmediateDoubleClickTime(c.step), c.ms) << c.step;
}

// The desktop's store is opened only when something is written or the
// window asks for it after its first frame; once, and what is written
// reaches it. A factory that gives nothing drops the values.
TEST(MouseSettings, TheLazyWriterMakesItsWriterOnFirstUseOnly)
{
    int made = 0;
    RecordingPointerSettingsWriter* inner = nullptr;
    LazyPointerSettingsWriter lazy([&] {
        ++made;
        auto writer = std::make_unique<RecordingPointerSettingsWriter>();
        inner = writer.get();
        return writer;
    });
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(lazy.IsMade());

    SettingsRecord r = test::FullRecord();
    EXPECT_EQ(WriteWindowsMouseSettings(r, lazy), 1);
    lazy.SetDoubleClickTime(480);
    lazy.Prepare();
    EXPECT_EQ(made, 1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->values.size(), 6u);
    EXPECT_EQ(inner->doubleClickTimes, std::vector<int>{480});

    LazyPointerSettingsWriter empty([] { return std::unique_ptr<PointerSettingsWriter>(); });
    EXPECT_TRUE(empty.OpenKey(kMouseKey));
    empty.SetValue("DoubleClickSpeed", S("480"));
    EXPECT_TRUE(empty.IsMade());
}
