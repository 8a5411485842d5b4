// Full save and load of a profile whose every field is set. Each save ends
// with the file flushed to disk, as the program's saves do.
#include "public/datafolder.h"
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
    SaveProfile(test::FullRecord(), QStringLiteral("Bench"), folder, w);
    SettingsRecord r{};
    for (auto _ : state) {
        InitSettings(r);
        benchmark::DoNotOptimize(LoadProfile(r, QStringLiteral("Bench"), folder));
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
