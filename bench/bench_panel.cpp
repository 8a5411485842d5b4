// The settings panel: building it with all its controls, one step of its
// slide (move, resize, shape), and a whole slide-in against the timer
// periods it is designed to take.
//
// Runs offscreen by default; run it under an X server with
// QT_QPA_PLATFORM=xcb for the cost the window system adds to a slide step.
#include "panel/leftdlg.h"
#include "public/settingsrecord.h"
#include "skin/skinwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace q5;

namespace {

struct PanelFixture
{
    PanelFixture()
    {
        SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
        InitSettings(record);
        CheckSettings(record, record);
        services.working = &record;
        services.data = DataFolder(data.path() + QStringLiteral("/"));
        services.programFolder = QStringLiteral(Q5_BIN_DIR "/");
    }
    QTemporaryDir data;
    SettingsRecord record{};
    PanelServices services;
    QWidget owner;
};

void BM_PanelSetup(benchmark::State& state)
{
    PanelFixture f;
    for (auto _ : state) {
        CLeftDlg panel(f.services, &f.owner);
        panel.OnInitDialog();
        panel.RefreshPanel();
        benchmark::DoNotOptimize(panel.FullSize());
    }
}
BENCHMARK(BM_PanelSetup)->Unit(benchmark::kMillisecond);

void BM_SlideStep(benchmark::State& state)
{
    PanelFixture f;
    CLeftDlg panel(f.services, &f.owner);
    panel.SetSlideOrigin(200, 100);
    panel.SlideIn();
    for (auto _ : state) {
        if (!panel.AdvanceSlide()) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            panel.SlideIn();
            state.ResumeTiming();
            panel.AdvanceSlide();
        }
        // The window system sees each step before the next, as between timer ticks.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SlideStep)->Unit(benchmark::kMicrosecond);

// A slide-in in real time, timers and all: its length against the periods
// it is designed to take (one 10 ms period per 4 columns).
void BM_WholeSlideIn(benchmark::State& state)
{
    PanelFixture f;
    CLeftDlg panel(f.services, &f.owner);
    panel.SetSlideOrigin(200, 100);
    const int periods = (panel.FullSize().width() + CLeftDlg::kSlideInStep - 1) / CLeftDlg::kSlideInStep;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        panel.SlideIn();
        while (panel.IsSliding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ratio = double(clock.nsecsElapsed()) / (periods * 10e6);
        worst = std::max(worst, ratio);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["periods"] = periods;
    state.counters["worst_vs_design"] = worst;
}
BENCHMARK(BM_WholeSlideIn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

Q5_BENCHMARK_WIDGETS_MAIN()
