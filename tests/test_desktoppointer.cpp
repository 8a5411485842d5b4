#include <gio/gio.h>

#include "desktop/desktoppointerwriter.h"
#include "public/mousesettings.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using q5::platform::DesktopPointerSettingsWriter;

namespace {

// Settings live in memory for this process only: the real desktop is never
// touched. Set before GIO picks its backend.
class MemoryBackend : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv("GSETTINGS_BACKEND", "memory", 1); }
};
const auto* const kBackend = ::testing::AddGlobalTestEnvironment(new MemoryBackend);

struct Desktop
{
    Desktop() : settings(g_settings_new(DesktopPointerSettingsWriter::kMouseSchema)) {}
    ~Desktop() { g_object_unref(settings); }
    double speed() const { return g_settings_get_double(settings, "speed"); }
    int doubleClick() const { return g_settings_get_int(settings, "double-click"); }
    std::string accel() const
    {
        gchar* s = g_settings_get_string(settings, "accel-profile");
        std::string out = s;
        g_free(s);
        return out;
    }
    GSettings* settings;
};

bool SchemaInstalled()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* s =
        source ? g_settings_schema_source_lookup(source, DesktopPointerSettingsWriter::kMouseSchema, TRUE)
               : nullptr;
    if (s)
        g_settings_schema_unref(s);
    return s != nullptr;
}

} // namespace

TEST(DesktopPointerWriter, AppliesTheCurrentGroupToTheDesktopSettings)
{
    ASSERT_TRUE(SchemaInstalled()) << "gsettings-desktop-schemas is installed by the scripts";
    const struct
    {
        std::uint32_t sensitivity, accel, dblClick;
        double speed;
        const char* profile;
        int ms;
    } cases[] = {
        {5, 1, 6, 0.0, "adaptive", 550}, {10, 0, 1, 1.0, "flat", 900}, {1, 0, 10, -0.8, "flat", 270}};
    for (const auto& c : cases) {
        q5::SettingsRecord r = q5::test::FullRecord();
        r.Profile = 1;
        r.groups[1].MouseSensitivity = c.sensitivity;
        r.groups[1].AccelerationEnabled = c.accel;
        r.groups[1].DoubleClickSpeed = c.dblClick;
        DesktopPointerSettingsWriter writer;
        ASSERT_TRUE(writer.hasDesktopSettings());
        EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
        Desktop d;
        EXPECT_DOUBLE_EQ(d.speed(), c.speed) << c.sensitivity;
        EXPECT_EQ(d.accel(), c.profile);
        EXPECT_EQ(d.doubleClick(), c.ms);
    }
}

// The user's own desktop speed and acceleration survive an apply of a
// profile that never set them.
TEST(DesktopPointerWriter, AFactoryProfileLeavesTheDesktopsSpeedAndAcceleration)
{
    ASSERT_TRUE(SchemaInstalled());
    Desktop d;
    g_settings_set_double(d.settings, "speed", 0.4);
    g_settings_set_string(d.settings, "accel-profile", "flat");
    q5::SettingsRecord r = q5::test::FullRecord();
    q5::ResetGroup(r, q5::CurrentGroupIndex(r));
    DesktopPointerSettingsWriter writer;
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
    Desktop after;
    EXPECT_DOUBLE_EQ(after.speed(), 0.4);
    EXPECT_EQ(after.accel(), "flat");
    EXPECT_EQ(after.doubleClick(), 550);
}

TEST(DesktopPointerWriter, ImmediateDoubleClickTimeReachesDesktopAndProgram)
{
    int own = 0;
    DesktopPointerSettingsWriter writer([&own](int ms) { own = ms; });
    writer.SetDoubleClickTime(q5::ImmediateDoubleClickTime(6));
    EXPECT_EQ(own, 480);
    EXPECT_EQ(Desktop().doubleClick(), 480);
}

TEST(DesktopPointerWriter, WithoutTheSchemaNothingIsWritten)
{
    int own = 0;
    DesktopPointerSettingsWriter writer([&own](int ms) { own = ms; }, "org.example.no.such.schema");
    EXPECT_FALSE(writer.hasDesktopSettings());
    EXPECT_EQ(q5::WriteWindowsMouseSettings(q5::test::FullRecord(), writer), -1);
    writer.SetDoubleClickTime(700);
    EXPECT_EQ(own, 700) << "the program's own interval follows anyway";
}
