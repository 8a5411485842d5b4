#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace q5 {

class ImageExView;

// A picture from the program's resources or a file that, when it is an
// animated GIF, plays on a window with the GIF's frame delays until the
// object is destroyed.
//
// The frames are timed by a worker thread of the object's own. Widgets may
// only be painted on the GUI thread, so the worker only chooses the frame and
// asks the GUI thread to show it; a frame's delay starts once it has been
// painted, so a busy GUI thread never shortens a frame. The frames are drawn
// by a small child widget of the window at the given position that lets the
// pointer through to the window.
//
// Create, start and destroy on the GUI thread.
class ImageEx
{
public:
    // The decoder's verdict, numbered like the status codes of the original
    // picture library so that traces compare.
    enum class Status
    {
        Ok = 0,
        InvalidParameter = 2,   // nothing loaded (missing resource or file)
        UnknownImageFormat = 13 // bytes loaded but not a picture
    };

    // Loads the resource :/<type>/<name>, e.g. ("GIF", "GIF2").
    ImageEx(const QString& type, const QString& name);
    // Loads a picture file.
    explicit ImageEx(const QString& filePath);
    // Stops the animation (at once, even in the middle of a long frame delay)
    // and removes the frame from the window.
    ~ImageEx();

    ImageEx(const ImageEx&) = delete;
    ImageEx& operator=(const ImageEx&) = delete;

    // Shows the animation on `window` with its top-left corner at (x, y) of
    // the window's client area. Only an animated picture is shown; a second
    // call moves the animation but starts no second thread.
    void StartAnimation(QWidget* window, int x, int y);

    // Whether the bytes were found (not whether they decoded).
    bool IsInitialized() const { return m_initialized; }
    bool IsAnimated() const { return GetFrameCount() > 1; }
    Status GetLastStatus() const { return m_status; }

    int GetWidth() const { return m_size.width(); }
    int GetHeight() const { return m_size.height(); }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    // The frame shown now (and drawn next).
    int GetFramePosition() const { return m_position.load(); }
    // As the decoder reports them: hundredths of a second, one per frame.
    const std::vector<int>& GetFrameDelays() const { return m_delays; }
    // How long a frame stays: its delay, except that delays under two
    // hundredths (which a GIF uses for "as fast as possible") count as 100 ms.
    int FrameDelayMs(int frame) const;
    const QImage& GetFrame(int frame) const { return m_frames.at(static_cast<std::size_t>(frame)); }

    // Called on the GUI thread with the frame's index each time the
    // animation has painted the next frame on the window; the frame's delay
    // starts after the call. Not called while there is no window.
    void SetFrameObserver(std::function<void(int frame)> observer) { m_observer = std::move(observer); }

private:
    friend class ImageExView;

    void Load(const QString& path);
    void Decode(const QByteArray& bytes, const QString& path);
    void Run();
    void ShowActiveFrame(std::uint64_t ticket);
    void Stop();

    std::vector<QImage> m_frames;
    std::vector<int> m_delays;
    QSize m_size{0, 0};
    bool m_initialized = false;
    Status m_status = Status::InvalidParameter;

    // Queued calls from the worker land on this object, which lives on the
    // GUI thread and outlives the worker.
    std::unique_ptr<QObject> m_relay;
    QPointer<ImageExView> m_view;
    QPoint m_origin;
    std::function<void(int)> m_observer;

    std::thread m_thread;
    std::atomic<int> m_position{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_exit = false;             // guarded by m_mutex; the exit event
    std::uint64_t m_shownTicket = 0; // guarded by m_mutex; last frame request painted
};

} // namespace q5
