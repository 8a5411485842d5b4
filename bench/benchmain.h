#pragma once

// The main() of the window benchmarks: a widget application, offscreen unless
// QT_QPA_PLATFORM names another platform, then Google Benchmark's own run.

#include <QApplication>

#include <benchmark/benchmark.h>

#define Q5_BENCHMARK_WIDGETS_MAIN()                                                                          \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication app(argc, argv);                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                              \
            return 1;                                                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
