/*
 * Plays GIFs through ImageEx on a real window and checks what appears, when it appears and what is
 * left after the picture or the window is gone. The fixture shows a plain-coloured window; the
 * helpers draw small frames, encode them with the resource generator's GIF writer and save them in
 * a temporary folder for ImageEx to load. StartAnimation puts a child view on the window, and
 * FrameLog notes frames and times through the frame observer, so the tests wait on conditions
 * rather than sleep for fixed times. Further tests feed in missing, damaged and still pictures and
 * check the program's own animation, arrows and icon.
 */
#include "skin/imageex.h"

#include "../../tools/resgen/gifwriter.h"
#include "platform/platformtest.h"
#include "resources/resourcepaths.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace q5 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QRgb kBackground = qRgb(0, 0x80, 0);
// Neighbouring frames differ in colour, so one grabbed pixel tells which frame is on the window.
const QRgb kFrameColours[] = {qRgb(0xB7, 0x22, 0x86), qRgb(0x4F, 0x18, 0x80), qRgb(0xF0, 0xF0, 0x20),
                              qRgb(0x20, 0x90, 0xF0)};

// A 16 x 16 frame of one colour whose top-left 4 x 4 corner is transparent.
QImage Frame(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    // Source mode overwrites the pixels. Under the default blending, painting with a transparent
    // colour would leave the corner as it was.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 4, 4, Qt::transparent);
    return image;
}

// One frame is made for each delay, in hundredths of a second. Colours repeat from the fifth frame
// on.
std::vector<gif::GifFrame> Frames(const std::vector<int>& delaysCs)
{
    std::vector<gif::GifFrame> frames;
    for (std::size_t i = 0; i < delaysCs.size(); ++i)
        frames.push_back({Frame(kFrameColours[i % 4]), delaysCs[i]});
    return frames;
}

class ImageExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A QWidget may be created only once the application object exists, so this comes first.
        test::EnsureGuiApplication();
        ASSERT_TRUE(m_dir.isValid());
        window = std::make_unique<QWidget>();
        window->resize(120, 120);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(kBackground));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        window->show();
        // An exposed window is one the platform really shows. If it never gets there, the fatal
        // assertion keeps the test body from running.
        ASSERT_TRUE(
            test::WaitFor([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }

    // The file closes when the function returns, so the caller finds the bytes written out.
    // Writing to the same name again replaces the old content.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString WriteGif(const QString& name, const std::vector<int>& delaysCs)
    {
        return Write(name, gif::EncodeGif(Frames(delaysCs)));
    }

    // Views are found by object name among the window's children, so the tests can count them
    // without access to ImageEx's internals.
    QList<QWidget*> Views() const { return window->findChildren<QWidget*>(QStringLiteral("ImageExView")); }

    // Open to the tests because one of them destroys the window while its animation is running.
    std::unique_ptr<QWidget> window;

private:
    QTemporaryDir m_dir;
};

// Each frame the animation put on the window, with the time it did.
struct FrameLog
{
    std::vector<std::pair<int, Clock::time_point>> shown;

    // The lambda points at this very log, so frames are recorded here and not in a copy. The time
    // is taken when the observer is called.
    void Attach(ImageEx& image)
    {
        image.SetFrameObserver([this](int frame) { shown.emplace_back(frame, Clock::now()); });
    }
};

struct TimingCase
{
    const char* name;
    std::vector<int> delaysCs;  // written into the GIF
    std::vector<int> decodedCs; // reported by the decoder
    // Lower bounds only: a busy machine may show a frame for longer, but never for less than its
    // delay.
    std::vector<int> minimumMs; // how long each frame must at least stay
};

// Delays are hundredths of a second, so 3 becomes 30 ms. In the second case the written 1 is
// reported as 10, hence 100 ms, while 3 passes unchanged.
const TimingCase kTimings[] = {
    {"ThreeFrames", {3, 6, 9}, {3, 6, 9}, {30, 60, 90}},
    // "As fast as possible" would have the worker spin; it stays 100 ms.
    {"TinyDelayCountsAsHundredMs", {1, 3}, {10, 3}, {100, 30}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes, so it has to stay in the struct's namespace.
void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageExTimingTest : public ImageExTest, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(ImageExTimingTest, FramesPlayInOrderForAtLeastTheirDelays)
{
    const TimingCase& c = GetParam();
    const int count = static_cast<int>(c.delaysCs.size());
    ImageEx image(WriteGif(QStringLiteral("anim.gif"), c.delaysCs));
    ASSERT_TRUE(image.IsInitialized());
    ASSERT_EQ(image.GetLastStatus(), ImageEx::Status::Ok);
    ASSERT_EQ(image.GetFrameCount(), count);
    EXPECT_EQ(image.GetFrameDelays(), c.decodedCs);
    EXPECT_TRUE(image.IsAnimated());

    FrameLog log;
    log.Attach(image);
    image.StartAnimation(window.get(), 5, 7);
    image.StartAnimation(window.get(), 5, 7); // no second thread, no second view
    ASSERT_EQ(Views().size(), 1);
    EXPECT_EQ(Views().front()->geometry(), QRect(5, 7, 16, 16));

    // Three frames give 7 entries, 0 1 2 0 1 2 0, which covers the step from the last frame back
    // to the first twice.
    const std::size_t wanted = 2 * static_cast<std::size_t>(count) + 1; // a cycle and a half
    ASSERT_TRUE(test::WaitFor([&] { return log.shown.size() >= wanted; }));

    const auto& frames = log.shown;
    // A frame's time on the window ends when the next one is shown, so the last entry has no
    // length to check.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const int frame = frames[i].first;
        EXPECT_EQ(frame, static_cast<int>(i % static_cast<std::size_t>(count))) << "shown " << i;
        // The cast drops fractions: 29.9 ms counts as 29 and fails a minimum of 30.
        const auto stayed =
            std::chrono::duration_cast<std::chrono::milliseconds>(frames[i + 1].second - frames[i].second);
        EXPECT_GE(stayed.count(), c.minimumMs[static_cast<std::size_t>(frame)])
            << "frame " << frame << " shown " << i;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Timings, ImageExTimingTest, ::testing::ValuesIn(kTimings),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageExTest, DrawsOnTheWindowAndStopsAtOnceDuringALongDelay)
{
    auto image = std::make_unique<ImageEx>(WriteGif(QStringLiteral("slow.gif"), {1000, 1000}));
    FrameLog log;
    log.Attach(*image);
    image->StartAnimation(window.get(), 0, 0);
    image->StartAnimation(window.get(), 20, 30); // a second call only moves it
    ASSERT_TRUE(test::WaitFor([&] { return !log.shown.empty(); }));

    // The grab includes child widgets. The view is at (20, 30), so (28, 38) is in the frame's
    // solid part and (21, 31) in its transparent corner.
    QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixel(20 + 8, 30 + 8), kFrameColours[0]);
    EXPECT_EQ(shot.pixel(20 + 1, 30 + 1), kBackground) << "transparent pixels show the window";
    EXPECT_EQ(shot.pixel(8, 8), kBackground) << "nothing is left at the first position";

    // The worker sits in a 10-second wait; the exit event must end it now.
    const auto before = Clock::now();
    image.reset();
    const auto took = Clock::now() - before;
    // Half of the 10-second delay leaves room for a slow machine and still tells an interrupted
    // wait from a finished one.
    EXPECT_LT(took, 5s) << "destruction waited for the frame delay";
    EXPECT_EQ(log.shown.size(), 1u);

    EXPECT_TRUE(Views().isEmpty());
    shot = window->grab().toImage();
    EXPECT_EQ(shot.pixel(20 + 8, 30 + 8), kBackground);
}

TEST_F(ImageExTest, SurvivesItsWindow)
{
    ImageEx image(WriteGif(QStringLiteral("anim.gif"), {2, 2}));
    FrameLog log;
    log.Attach(image);
    image.StartAnimation(window.get(), 0, 0);
    ASSERT_TRUE(test::WaitFor([&] { return log.shown.size() >= 2; }));
    window.reset(); // the view goes with its window; the worker keeps running harmlessly
    // Counted after the window is gone. From here the frame position must go on changing while the
    // observer hears of no further frame.
    const std::size_t painted = log.shown.size();
    const int at = image.GetFramePosition();
    ASSERT_TRUE(test::WaitFor([&] { return image.GetFramePosition() != at; }));
    EXPECT_EQ(log.shown.size(), painted);
}

struct BadInputCase
{
    const char* name;
    std::optional<QByteArray> bytes; // none: the file does not exist
    bool initialized;
    std::optional<ImageEx::Status> status; // none: either verdict is fine
    int frames;                            // -1: any
};

// Half of a three-frame file: how many frames can still be decoded is left open, so its case sets
// neither a status nor a frame count.
QByteArray TruncatedGif()
{
    const QByteArray whole = gif::EncodeGif(Frames({5, 5, 5}));
    return whole.left(whole.size() / 2);
}

QByteArray Png()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Frame(kFrameColours[0]).save(&buffer, "PNG");
    return bytes;
}

TEST_F(ImageExTest, MissingStillAndBrokenPicturesAreNotAnimated)
{
    const BadInputCase cases[] = {
        {"missing file", std::nullopt, false, ImageEx::Status::InvalidParameter, 0},
        {"empty file", QByteArray(), true, ImageEx::Status::UnknownImageFormat, 0},
        {"garbage", QByteArray("GIF89a\x01\x02 garbage garbage garbage"), true,
         ImageEx::Status::UnknownImageFormat, 0},
        {"truncated GIF", TruncatedGif(), true, std::nullopt, -1},
        {"one-frame GIF", gif::EncodeGif(Frames({10})), true, ImageEx::Status::Ok, 1},
        {"PNG", Png(), true, ImageEx::Status::Ok, 1},
    };
    for (const BadInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name has no extension, so only the content can tell the format.
        const QString path =
            c.bytes ? Write(QStringLiteral("input"), *c.bytes) : QStringLiteral("/nonexistent/x.gif");
        {
            // The inner block destroys the picture before the views are counted again, which
            // matters if the truncated GIF did start to play.
            ImageEx image(path);
            EXPECT_EQ(image.IsInitialized(), c.initialized);
            if (c.status) {
                EXPECT_EQ(image.GetLastStatus(), *c.status);
            }
            if (c.frames >= 0) {
                EXPECT_EQ(image.GetFrameCount(), c.frames);
                EXPECT_FALSE(image.IsAnimated());
            }
            // The width must agree with the frame count, even where the case leaves that count
            // open.
            if (image.GetFrameCount() > 0)
                EXPECT_EQ(image.GetWidth(), 16);
            else
                EXPECT_EQ(image.GetWidth(), 0);
            image.StartAnimation(window.get(), 0, 0);
            EXPECT_EQ(Views().size(), image.IsAnimated() ? 1 : 0);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(Views().isEmpty());
    }
}

TEST_F(ImageExTest, MissingResourceIsNotInitialized)
{
    ImageEx image(QStringLiteral("GIF"), QStringLiteral("NO_SUCH_GIF"));
    EXPECT_FALSE(image.IsInitialized());
    EXPECT_EQ(image.GetLastStatus(), ImageEx::Status::InvalidParameter);
    EXPECT_EQ(image.GetWidth(), 0);
    image.StartAnimation(window.get(), 0, 0);
    EXPECT_TRUE(Views().isEmpty());
}

// Needs no window of its own, only the application object.
TEST(ProgramResources, LoadingAnimationArrowsAndIcon)
{
    test::EnsureGuiApplication();
    ImageEx loading(resources::LoadingGifType(), resources::LoadingGifName());
    ASSERT_TRUE(loading.IsInitialized());
    ASSERT_EQ(loading.GetLastStatus(), ImageEx::Status::Ok);
    EXPECT_EQ(QSize(loading.GetWidth(), loading.GetHeight()), QSize(92, 92));
    ASSERT_EQ(loading.GetFrameCount(), 12);
    // Twelve delays of 10, or 100 ms each, make a round of 1.2 seconds.
    EXPECT_EQ(loading.GetFrameDelays(), std::vector<int>(12, 10));
    EXPECT_NE(loading.GetFrame(0), loading.GetFrame(1));
    EXPECT_EQ(qAlpha(loading.GetFrame(0).pixel(0, 0)), 0) << "the corners are see-through";
    EXPECT_EQ(qAlpha(loading.GetFrame(0).pixel(46, 46)), 255);

    // White on black; the tip (a single pixel) is at the bottom for the press
    // arrow and at the top for the release arrow.
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    struct Arrow
    {
        int number, tipRow, tailRow;
    };
    for (const Arrow a :
         {Arrow{resources::kArrowPressBitmap, 11, 1}, Arrow{resources::kArrowReleaseBitmap, 1, 11}}) {
        SCOPED_TRACE(a.number);
        const QImage arrow(resources::BitmapPath(a.number));
        ASSERT_EQ(arrow.size(), QSize(13, 13));
        EXPECT_FALSE(arrow.hasAlphaChannel());
        // Column 6 is the middle of 13. In the tip row its left neighbour is black, while in the
        // tail row that same column 5 is white, so the shape widens away from the tip.
        EXPECT_EQ(arrow.pixel(6, a.tipRow), white);
        EXPECT_EQ(arrow.pixel(5, a.tipRow), black);
        EXPECT_EQ(arrow.pixel(5, a.tailRow), white);
        EXPECT_EQ(arrow.pixel(0, 0), black);
    }

    const QImage icon(resources::ProgramIconPath());
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    // Goes through QIcon as well, since a file that loads as an image must also yield a small
    // icon.
    EXPECT_FALSE(QIcon(resources::ProgramIconPath()).pixmap(32, 32).isNull());
}

} // namespace
} // namespace q5
