// The loading window against a device host played by the test itself.
#include "devicelink/dlgloading.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "skin/imageex.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace q5;
using platform::WindowBus;
using test::ReceivedMessage;

namespace {

// Publishes the device host's title, records what reaches it and, when told
// to, answers a request the way the device host does.
class FakeHost : public test::MessageRecorder
{
public:
    explicit FakeHost(bool answers) : m_endpoint(CDlgLoading::HostTitle(), this)
    {
        EXPECT_TRUE(m_endpoint.isPublished());
        if (answers)
            onMessage = [](const ReceivedMessage& m) {
                if (m.message == CDlgLoading::kApplyRequest)
                    WindowBus::Post(CDlgLoading::Title(), CDlgLoading::kDone, 1, 0);
            };
    }

    bool Received(std::uint32_t message) const { return !Of(message).empty(); }

private:
    platform::BusEndpoint m_endpoint;
};

class DlgLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override { test::EnsureGuiApplication(); }

    // Runs the window modally with `whileOpen` called once it is open.
    static int RunWith(CDlgLoading& window, const std::function<void()>& whileOpen = {})
    {
        bool ran = false;
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &window);
            ran = true;
            if (whileOpen)
                whileOpen();
        });
        const int result = window.exec();
        EXPECT_TRUE(ran);
        return result;
    }

    test::ScopedRuntimeDir m_runtime;
};

} // namespace

TEST_F(DlgLoadingTest, WithoutADeviceHostItClosesByItself)
{
    CDlgLoading window;
    EXPECT_EQ(window.timing().startDelayMs, 1000);
    EXPECT_EQ(window.timing().answerTimeoutMs, 15000);
    EXPECT_FALSE(WindowBus::Find(CDlgLoading::Title())) << "not published before it opens";

    std::optional<bool> publishedWhileOpen;
    EXPECT_EQ(RunWith(window, [&] { publishedWhileOpen = WindowBus::Find(CDlgLoading::Title()); }), -1);

    EXPECT_EQ(window.outcome(), CDlgLoading::Outcome::NoHost);
    EXPECT_FALSE(window.requestPosted());
    EXPECT_EQ(publishedWhileOpen, true);
    EXPECT_FALSE(WindowBus::Find(CDlgLoading::Title())) << "gone once it has closed";
}

TEST_F(DlgLoadingTest, AnsweringHostClosesItAndHearsTheAcknowledgement)
{
    FakeHost host(true);
    CDlgLoading window;
    window.SetTiming({20, 60000});
    window.SetRequestParameter(7);

    EXPECT_EQ(RunWith(window), -1);

    EXPECT_EQ(window.outcome(), CDlgLoading::Outcome::Answered);
    EXPECT_TRUE(window.requestPosted());
    ASSERT_TRUE(test::WaitFor([&] { return host.received.size() >= 2; }));
    EXPECT_EQ(host.received,
              (std::vector<ReceivedMessage>{{CDlgLoading::kApplyRequest, 0, 7}, {CDlgLoading::kDone, 3, 7}}));
}

TEST_F(DlgLoadingTest, AnswerBeforeTheFirstTickClosesItWithoutARequest)
{
    FakeHost host(false);
    CDlgLoading window;
    window.SetTiming({60000, 60000});

    RunWith(window, [] { EXPECT_TRUE(WindowBus::Post(CDlgLoading::Title(), CDlgLoading::kDone, 1, 0)); });

    EXPECT_EQ(window.outcome(), CDlgLoading::Outcome::Answered);
    EXPECT_FALSE(window.requestPosted());
    ASSERT_TRUE(test::WaitFor([&] { return host.Received(CDlgLoading::kDone); }));
    EXPECT_EQ(host.received, (std::vector<ReceivedMessage>{{CDlgLoading::kDone, 3, 0}}));
}

TEST_F(DlgLoadingTest, SilentHostTimesOut)
{
    test::LogCapture log;
    FakeHost host(false);
    CDlgLoading window;
    window.SetTiming({20, 100});

    EXPECT_EQ(RunWith(window), -1);

    EXPECT_EQ(window.outcome(), CDlgLoading::Outcome::TimedOut);
    EXPECT_EQ(log.Count("q5.devicelink", QStringLiteral("did not answer")), 1);
    // Nothing is acknowledged that was never answered.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.received, (std::vector<ReceivedMessage>{{CDlgLoading::kApplyRequest, 0, 0}}));
}

TEST_F(DlgLoadingTest, EnterEscapeAndCloseRequestsDoNotEndIt)
{
    FakeHost host(false);
    CDlgLoading window;
    window.SetTiming({60000, 60000});

    RunWith(window, [&] {
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier);
                QCoreApplication::sendEvent(&window, &event);
            }
        window.reject();
        window.close();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.outcome(), CDlgLoading::Outcome::Pending);
        WindowBus::Post(CDlgLoading::Title(), CDlgLoading::kDone, 1, 0);
    });

    EXPECT_EQ(window.outcome(), CDlgLoading::Outcome::Answered);
}

TEST_F(DlgLoadingTest, ShowsOnlyTheAnimationCentredOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(140, 90, 600, 420);
    owner.show();
    CDlgLoading window(&owner);
    window.SetTiming({60000, 60000});
    const ImageEx& image = window.image();
    ASSERT_TRUE(image.IsAnimated()) << "the loading animation is compiled in";

    RunWith(window, [&] {
        // Queued first, so that a failed check below still lets the window close.
        WindowBus::Post(CDlgLoading::Title(), CDlgLoading::kDone, 1, 0);
        EXPECT_EQ(window.windowTitle(), CDlgLoading::Title());
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(window.size(), QSize(image.GetWidth(), image.GetHeight()));
        EXPECT_LE((window.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 1);

        const auto* view = window.findChild<QWidget*>(QStringLiteral("ImageExView"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), window.size()));

        // Where the animation is transparent, so is the window.
        const QImage frame = image.GetFrame(image.GetFramePosition());
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int transparent = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (qAlpha(frame.pixel(x, y)) == 0) {
                    ++transparent;
                    EXPECT_EQ(qAlpha(shown.pixel(x, y)), 0) << x << "," << y;
                    if (qAlpha(shown.pixel(x, y)) != 0)
                        return;
                }
        EXPECT_GT(transparent, 0) << "the animation has a transparent colour";
    });
}

TEST_F(DlgLoadingTest, DefaultTimingReachesNewWindows)
{
    const CDlgLoading::Timing saved = CDlgLoading::DefaultTiming();
    CDlgLoading::SetDefaultTiming({5, 50});
    CDlgLoading window;
    CDlgLoading::SetDefaultTiming(saved);
    EXPECT_EQ(window.timing().startDelayMs, 5);
    EXPECT_EQ(window.timing().answerTimeoutMs, 50);
    EXPECT_EQ(CDlgLoading().timing().startDelayMs, saved.startDelayMs);
}
