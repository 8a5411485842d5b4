// Latency of a message posted over the window bus between two processes: a
// bus_peer process echoes every message back, and each iteration is one round
// trip, from the post until the reply has been delivered as an event. The
// median round trip and half of it (one way) are reported as counters.
#include "platform/busaddresses.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace q5::platform;

namespace {

class ReplyCounter : public QObject
{
public:
    std::uint64_t replies = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessageEvent::EventType())
            return QObject::event(e);
        ++replies;
        return true;
    }
};

// Runs the event loop until `done`; false after the deadline, so a lost
// message ends the run instead of hanging it.
template <class Done> bool Pump(Done done, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    QTimer wake; // only there to look at the deadline when nothing arrives
    wake.start(200);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

static void BM_PostedRoundTrip(benchmark::State& state)
{
    QTemporaryDir runtime;
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()).constData(), 1);
    const QString echoTitle = bus::DeviceHostTitle();
    const QString replyTitle = bus::LoadingTitle();

    ReplyCounter counter;
    BusEndpoint reply(replyTitle, &counter);
    QProcess echo;
    echo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    echo.start(
        QStringLiteral(Q5_TEST_HELPER_DIR "/bus_peer"),
        {QStringLiteral("publish"), echoTitle, QStringLiteral("0"), QStringLiteral("600000"), replyTitle});
    while (echo.waitForStarted() && !echo.canReadLine() && echo.waitForReadyRead(10000)) {
    }
    if (!reply.isPublished() || echo.readLine().trimmed() != "published") {
        state.SkipWithError("the echo peer did not start");
        return;
    }

    std::vector<double> roundTrips;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t expected = counter.replies + 1;
        if (!WindowBus::Post(echoTitle, bus::kApplyRequest, expected, 0) ||
            !Pump([&] { return counter.replies >= expected; }, 10000)) {
            state.SkipWithError("a message was lost");
            break;
        }
        roundTrips.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        // The peer's output is not needed; keep its pipe from filling up.
        echo.readAllStandardOutput();
    }
    echo.kill();
    echo.waitForFinished();

    if (!roundTrips.empty()) {
        std::sort(roundTrips.begin(), roundTrips.end());
        const double median = roundTrips[roundTrips.size() / 2];
        state.counters["median_round_trip_us"] = median;
        state.counters["median_one_way_us"] = median / 2;
        state.counters["p99_round_trip_us"] = roundTrips[roundTrips.size() * 99 / 100];
    }
}
BENCHMARK(BM_PostedRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
