// Full save and load of a profile whose every field is set. Each save ends
// with the file flushed to disk, as the program's saves do. And the reading
// of the largest file the reader accepts.
#include "public/applinks.h"
#include "public/atomicfile.h"
#include "public/datafolder.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <benchmark/benchmark.h>

using namespace q5;

static void BM_SaveProfile(benchmark::State& state)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    SettingsRecord r = test::FullRecord();
    NullPointerSettingsWriter w;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // A changed value each time, so every save really rewrites the file.
        r.groups[0].LedColor = ++n;
        benchmark::DoNotOptimize(SaveProfile(r, QStringLiteral("Bench"), folder, w));
    }
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_LoadProfile(benchmark::State& state)
{
    test::TempDataFolder dir;
    DataFolder folder(dir.root());
    NullPointerSettingsWriter w;
    (void)SaveProfile(test::FullRecord(), QStringLiteral("Bench"), folder, w);
    SettingsRecord r{};
    for (auto _ : state) {
        InitSettings(r);
        benchmark::DoNotOptimize(LoadProfile(r, QStringLiteral("Bench"), folder));
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The largest file the reader accepts, in the shortest lines: what a damaged
// or hostile file costs a reader with a deadline (the device host).
static void BM_ReadLargestFileOfShortLines(benchmark::State& state)
{
    test::TempDataFolder dir;
    const QString path = dir.file(QStringLiteral("lines.ini"));
    QByteArray bytes("[Big]\n");
    bytes.reserve(kMaxDataFileSize);
    while (bytes.size() + 4 + 14 <= kMaxDataFileSize)
        bytes.append("k=1\n");
    bytes.append("[End]\nlast=1\n");
    test::WriteFile(path, bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(CIniFile(path).GetInt(QStringLiteral("End"), QStringLiteral("last"), -1));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadLargestFileOfShortLines)->Unit(benchmark::kMillisecond);

// The program links as the tray program reads them on every change of the
// window in front, with 1,000 and with the most links the file holds; and
// the link that replaces one of them. Both should grow with the links, no
// faster.
static QByteArray LinksFile(int count)
{
    QByteArray text = "[APP_PROFILES]\nCOUNT=" + QByteArray::number(count) + "\n";
    for (int i = 1; i <= count; ++i)
        text += "[LINK_" + QByteArray::number(i) + "]\nProgram=\"/opt/p" + QByteArray::number(i) +
                "\"\nProfile=\"Arena\"\n";
    return text;
}

static void BM_ReadProgramLinks(benchmark::State& state)
{
    test::TempDataFolder dir;
    const DataFolder folder(dir.root());
    test::WriteFile(AppLinks(folder).path(), LinksFile(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(AppLinks(folder).ProfileOf(QStringLiteral("/usr/bin/unlinked")));
}
BENCHMARK(BM_ReadProgramLinks)->Arg(1000)->Arg(AppLinks::kMaxLinks)->Unit(benchmark::kMillisecond);

// The decision for a Proton game in front, whose rules are found in its
// command line and environment, against as many links of every kind.
static void BM_MatchProtonGameToLinks(benchmark::State& state)
{
    test::TempDataFolder dir;
    const DataFolder folder(dir.root());
    const int count = int(state.range(0));
    const char* const kinds[] = {"/opt/p", "exe:game", "steam:", "class:c"};
    QByteArray text = "[APP_PROFILES]\nCOUNT=" + QByteArray::number(count) + "\n";
    for (int i = 1; i <= count; ++i)
        text += "[LINK_" + QByteArray::number(i) + "]\nProgram=\"" + kinds[i % 4] + QByteArray::number(i) +
                (i % 4 == 1 ? ".exe" : "") + "\"\nProfile=\"Arena\"\n";
    test::WriteFile(AppLinks(folder).path(), text);
    ProcessFacts facts;
    facts.executable = QStringLiteral("/opt/proton/dist/bin/wine64-preloader");
    facts.commandLine = {QStringLiteral("C:\\windows\\system32\\steam.exe"),
                         QStringLiteral("Z:\\games\\unlinked\\game.exe")};
    facts.environment.insert(QStringLiteral("SteamAppId"), QStringLiteral("123456789"));
    facts.windowClasses = {QStringLiteral("steam_app_123456789")};
    for (auto _ : state)
        benchmark::DoNotOptimize(AppLinks(folder).ProfileFor(facts));
}
BENCHMARK(BM_MatchProtonGameToLinks)->Arg(1000)->Arg(AppLinks::kMaxLinks)->Unit(benchmark::kMillisecond);

static void BM_RelinkProgram(benchmark::State& state)
{
    test::TempDataFolder dir;
    const DataFolder folder(dir.root());
    test::WriteFile(AppLinks(folder).path(), LinksFile(int(state.range(0))));
    bool other = false;
    for (auto _ : state) {
        other = !other;
        AppLinks(folder).Link(other ? QStringLiteral("Racing") : QStringLiteral("Arena"),
                              QStringLiteral("/opt/p7"));
    }
}
BENCHMARK(BM_RelinkProgram)->Arg(1000)->Arg(AppLinks::kMaxLinks)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
