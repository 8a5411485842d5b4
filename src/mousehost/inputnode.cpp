#include "mousehost/inputnode.h"

#include <libevdev/libevdev.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace q5::mousehost {

namespace {

Capabilities Read(libevdev* dev)
{
    Capabilities c;
    c.name = QString::fromUtf8(libevdev_get_name(dev));
    c.phys = QString::fromUtf8(libevdev_get_phys(dev));
    c.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev));
    c.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev));
    c.relX = libevdev_has_event_code(dev, EV_REL, REL_X);
    c.relY = libevdev_has_event_code(dev, EV_REL, REL_Y);
    c.buttonLeft = libevdev_has_event_code(dev, EV_KEY, BTN_LEFT);
    c.buttonSide = libevdev_has_event_code(dev, EV_KEY, BTN_SIDE);
    c.buttonExtra = libevdev_has_event_code(dev, EV_KEY, BTN_EXTRA);
    c.absolute = libevdev_has_event_code(dev, EV_ABS, ABS_X);
    c.fingerTool = libevdev_has_event_code(dev, EV_KEY, BTN_TOOL_FINGER);
    c.letterKeys = libevdev_has_event_code(dev, EV_KEY, KEY_A) && libevdev_has_event_code(dev, EV_KEY, KEY_Z);
    c.hiResWheel = libevdev_has_event_code(dev, EV_REL, REL_WHEEL_HI_RES);
    return c;
}

} // namespace

std::unique_ptr<InputNode> InputNode::Open(const QString& path, QString* error)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    libevdev* dev = nullptr;
    const int rc = libevdev_new_from_fd(fd, &dev);
    if (rc < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(-rc));
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InputNode>(new InputNode(fd, dev, path));
}

InputNode::InputNode(int fd, libevdev* dev, QString path)
    : m_fd(fd), m_dev(dev), m_path(std::move(path)), m_caps(Read(dev))
{
}

InputNode::~InputNode()
{
    m_notifier.reset();
    if (m_grabbed)
        libevdev_grab(m_dev, LIBEVDEV_UNGRAB);
    libevdev_free(m_dev);
    ::close(m_fd);
}

bool InputNode::Take(std::function<void(const InputEvent&)> handler, QString* error)
{
    const int rc = libevdev_grab(m_dev, LIBEVDEV_GRAB);
    if (rc < 0) {
        if (error)
            *error = rc == -EBUSY ? QStringLiteral("another program has grabbed it")
                                  : QString::fromLocal8Bit(std::strerror(-rc));
        return false;
    }
    m_grabbed = true;
    m_handler = std::move(handler);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InputNode::ReadAvailable);
    return true;
}

void InputNode::ReadAvailable()
{
    input_event ev{};
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        const int rc = libevdev_next_event(m_dev, flags, &ev);
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // The kernel dropped events: libevdev replays the difference,
            // so a button released meanwhile is released here too.
            flags = LIBEVDEV_READ_FLAG_SYNC;
            m_handler({ev.type, ev.code, ev.value});
            continue;
        }
        if (rc == -EAGAIN) {
            if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            return;
        }
        if (rc < 0) {
            m_notifier->setEnabled(false);
            emit lost();
            return;
        }
        m_handler({ev.type, ev.code, ev.value});
    }
}

} // namespace q5::mousehost
