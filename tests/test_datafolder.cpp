#include "public/datafolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace q5;

TEST(DataFolder, NamesThatCouldLeaveTheFolderAreRefused)
{
    const struct
    {
        QString name;
        bool safe;
    } cases[] = {
        {QStringLiteral("Default"), true},
        {QStringLiteral("My Profile (2)"), true},
        {QStringLiteral("Ünïcødé 無変換"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("a..b"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QString::fromUtf16(u"nul\0x", 5), false},
        {QStringLiteral("del\x7f"), false},
        {QString::fromUtf16(u"c1\u0085"), false},
    };
    DataFolder folder(QStringLiteral("/data"));
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeFileName(c.name), c.safe) << c.name.toStdString();
        EXPECT_EQ(folder.profilePath(c.name).has_value(), c.safe);
        EXPECT_EQ(folder.macroPath(c.name).has_value(), c.safe);
    }
    EXPECT_EQ(*folder.profilePath(QStringLiteral("Default")), QStringLiteral("/data/Profiles/Default.ini"));
    EXPECT_EQ(*folder.macroPath(QStringLiteral("m")), QStringLiteral("/data/Macros/m.mco"));
}

TEST(DataFolder, DefaultRootFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg/");
    EXPECT_EQ(DataFolder::DefaultRoot(), QStringLiteral("/tmp/cfg/Q5/Gaming Mouse/"));
    qputenv("XDG_CONFIG_HOME", "relative/path");
    EXPECT_TRUE(DataFolder::DefaultRoot().endsWith(QStringLiteral("/.config/Q5/Gaming Mouse/")));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(DataFolder::DefaultRoot().endsWith(QStringLiteral("/.config/Q5/Gaming Mouse/")));
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
}
