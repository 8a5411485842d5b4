// The tray menu's mouse choice, from the mice the device host reported.
#include "public/datafolder.h"
#include "public/devicestate.h"
#include "public/hostsettings.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"
#include "tray/mousechoices.h"

#include <gtest/gtest.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

std::vector<std::string> Lines(const std::vector<MouseChoiceEntry>& entries)
{
    std::vector<std::string> out;
    for (const MouseChoiceEntry& e : entries)
        out.push_back((e.checked ? "[x] " : "[ ] ") + e.label.toStdString() + " = " + e.value.toStdString());
    return out;
}

void Report(const test::TempDataFolder& data, const QList<SeenMouse>& mice)
{
    HostReport report;
    report.kind = S("mousehost");
    report.mice = mice;
    SettingsRecord r{};
    test::WriteFile(data.file(devicestate::FileName()), DeviceStateText(r, S("Default"), 0, &report));
}

} // namespace

TEST(MouseChoices, TheMenuShowsTheReportedMiceAndTheChoiceAsStored)
{
    test::TempDataFolder data;
    const DataFolder folder(data.root());
    EXPECT_EQ(Lines(MouseChoiceEntries(folder)),
              (std::vector<std::string>{"[x] Every mouse with side buttons = auto",
                                        "[ ] No device host has reported any mouse = "}));

    SeenMouse a{S("Desk Mouse"), S("1234:5678"), S("/dev/input/event5"), true, S("x"), 3200, 0};
    SeenMouse b{S("Travel Mouse"), S("0001:0002"), S("/dev/input/event6"), false, S("y"), 0, 0};
    SeenMouse unreadable{QString(), QString(), S("/dev/input/event7"), false, S("cannot be opened"), 0, 0};
    Report(data, {a, b, unreadable, a});
    ASSERT_TRUE(ChooseMouse(folder, S("Travel Mouse")));
    EXPECT_EQ(Lines(MouseChoiceEntries(folder)),
              (std::vector<std::string>{"[ ] Every mouse with side buttons = auto",
                                        "[ ] Desk Mouse (1234:5678) = Desk Mouse",
                                        "[x] Travel Mouse (0001:0002) = Travel Mouse"}));

    Report(data, {a});
    EXPECT_EQ(Lines(MouseChoiceEntries(folder)),
              (std::vector<std::string>{"[ ] Every mouse with side buttons = auto",
                                        "[ ] Desk Mouse (1234:5678) = Desk Mouse",
                                        "[x] Travel Mouse (not connected) = Travel Mouse"}));
}
