/*
 * Decodes a picture into a list of ready-made frames and plays them on a child widget of the
 * window. The constructors fill the frame and delay lists, which playback then only reads.
 * StartAnimation places the view and starts one worker thread. For each frame the worker queues a
 * numbered request to the GUI thread, sleeps until ShowActiveFrame has acknowledged that number,
 * then waits out the frame's delay and advances the shared atomic position.
 */
#include "skin/imageex.h"

#include "resources/resourcepaths.h"
#include "skin/imageprocess.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <chrono>
#include <system_error>

namespace q5 {

// Draws the active frame at its place on the window. Non-opaque, so the
// window shows through the GIF's transparent pixels.
class ImageExView : public QWidget
{
public:
    ImageExView(ImageEx* image, QWidget* window) : QWidget(window), m_image(image)
    {
        setObjectName(QStringLiteral("ImageExView"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int frame = m_image->m_position.load();
        QPainter painter(this);
        painter.drawImage(0, 0, m_image->m_frames[static_cast<std::size_t>(frame)]);
    }

private:
    // Not owned; the ImageEx destructor deletes the view, so this pointer does not outlive its
    // target.
    ImageEx* m_image;
};

ImageEx::ImageEx(const QString& type, const QString& name) : m_relay(std::make_unique<QObject>())
{
    resources::Init();
    Load(resources::ResourcePath(type, name));
}

ImageEx::ImageEx(const QString& filePath) : m_relay(std::make_unique<QObject>())
{
    Load(filePath);
}

ImageEx::~ImageEx()
{
    // The worker must be joined before any member goes away. Requests still queued are dropped
    // when m_relay is destroyed, and m_view is already null if the window deleted the view first.
    Stop();
    delete m_view.data();
}

void ImageEx::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSkin) << "ImageEx: cannot open" << path << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    m_initialized = true;
    Decode(bytes, path);
}

void ImageEx::Decode(const QByteArray& bytes, const QString& path)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    while (true) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        // Every frame of a GIF comes out at the full canvas size with the
        // previous frames already composed in.
        m_frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Milliseconds become hundredths, so 70 is stored as 7; both lists grow together and share
        // one index.
        m_delays.push_back(reader.nextImageDelay() / 10);
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    // A read that fails after the first frame just ends the list, and the frames before it are
    // kept.
    if (m_frames.empty()) {
        qCWarning(lcSkin) << "ImageEx: cannot decode" << path << reader.errorString();
        m_status = Status::UnknownImageFormat;
        return;
    }
    m_size = m_frames.front().size();
    m_status = Status::Ok;
}

int ImageEx::FrameDelayMs(int frame) const
{
    // A stored 1 gives 100 ms, 2 gives 20 and 7 gives 70; an index out of range throws.
    const int delay = m_delays.at(static_cast<std::size_t>(frame));
    // "As fast as possible" would have the worker repaint without pause. The
    // GIF reader already turns 0 and 1 into 100 ms; other readers may not.
    return delay < 2 ? 100 : delay * 10;
}

void ImageEx::StartAnimation(QWidget* window, int x, int y)
{
    m_origin = QPoint(x, y);
    if (!m_initialized) {
        qCDebug(lcSkin) << "animation not started: no animated picture was loaded";
        return;
    }
    if (!IsAnimated())
        return;

    if (window) {
        if (!m_view)
            m_view = new ImageExView(this, window);
        else if (m_view->parentWidget() != window)
            m_view->setParent(window);
        m_view->setGeometry(QRect(m_origin, m_size));
        // Needed after a change of parent too, since setParent hides the widget.
        m_view->show();
        m_view->raise();
    } else if (m_view) {
        m_view->hide();
    }

    if (m_thread.joinable())
        return;
    try {
        m_thread = std::thread(&ImageEx::Run, this);
    } catch (const std::system_error& error) {
        qCWarning(lcSkin) << "Couldn't start a GIF animation thread:" << error.what();
    }
}

void ImageEx::Run()
{
    const int count = GetFrameCount();
    int position = 0;
    m_position.store(0);
    std::uint64_t ticket = 0;
    std::unique_lock lock(m_mutex);
    while (!m_exit) {
        const std::uint64_t request = ++ticket;
        lock.unlock();
        QMetaObject::invokeMethod(
            m_relay.get(), [this, request] { ShowActiveFrame(request); }, Qt::QueuedConnection);
        lock.lock();
        // The predicate also covers a request shown before this wait begins. It must test m_exit
        // because Stop blocks the GUI thread in join, where the queued call could no longer run.
        m_wake.wait(lock, [&] { return m_exit || m_shownTicket >= request; });
        if (m_exit)
            break;
        const auto delay = std::chrono::milliseconds(FrameDelayMs(position));
        // True only on exit; a timeout returns false and moves on to the next frame.
        if (m_wake.wait_for(lock, delay, [&] { return m_exit; }))
            break;
        position = (position + 1) % count;
        m_position.store(position);
    }
}

void ImageEx::ShowActiveFrame(std::uint64_t ticket)
{
    if (m_view && m_view->isVisible()) {
        // repaint paints before it returns, whereas update would let the delay start early.
        m_view->repaint();
        // Before the worker hears of it, so that the frame's delay is never
        // under way before the observer sees the frame.
        if (m_observer)
            m_observer(m_position.load());
    }
    {
        std::lock_guard lock(m_mutex);
        // Acknowledged even when nothing was painted, or the worker would wait forever behind a
        // hidden view.
        m_shownTicket = ticket;
    }
    m_wake.notify_all();
}

void ImageEx::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker cannot miss the wake-up between testing its predicate
        // and falling asleep.
        m_exit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

} // namespace q5
