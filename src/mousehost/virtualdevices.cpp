#include "mousehost/virtualdevices.h"

#include "mousehost/buttonmap.h"
#include "mousehost/mousechoice.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/uinput.h>

#include <QFile>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace q5::mousehost {

namespace {

struct DevFree
{
    void operator()(libevdev* d) const { libevdev_free(d); }
};

QString Error(int rc)
{
    return QString::fromLocal8Bit(std::strerror(-rc));
}

void Enable(libevdev* d, unsigned type, unsigned code)
{
    libevdev_enable_event_code(d, type, code, nullptr);
}

// libevdev does not hand the phys set on `model` to uinput, and we tell our
// own devices by it (the kernel test shows it): set it on the descriptor
// before the device is made. Returns 0 or a negative errno; `fd` stays ours.
int CreateDevice(libevdev* model, int& fd, libevdev_uinput** device)
{
    fd = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    int rc = 0;
    if (const char* phys = libevdev_get_phys(model); phys && ioctl(fd, UI_SET_PHYS, phys) < 0)
        rc = -errno;
    if (rc == 0)
        rc = libevdev_uinput_create_from_device(model, fd, device);
    if (rc < 0) {
        close(fd);
        fd = -1;
    }
    return rc;
}

} // namespace

VirtualDevices::~VirtualDevices()
{
    Destroy();
}

bool VirtualDevices::Create(libevdev* source, QString* error)
{
    Destroy();
    if (!m_recordPath.isEmpty()) {
        m_record = std::fopen(QFile::encodeName(m_recordPath).constData(), "ae");
        if (!m_record && error)
            *error = QStringLiteral("%1: %2").arg(m_recordPath, QString::fromLocal8Bit(std::strerror(errno)));
        return m_record != nullptr;
    }
    std::unique_ptr<libevdev, DevFree> mouse(libevdev_new());
    libevdev_set_name(mouse.get(), kVirtualMouseName);
    libevdev_set_phys(mouse.get(), kOwnPhys);
    libevdev_set_id_bustype(mouse.get(), source ? libevdev_get_id_bustype(source) : BUS_VIRTUAL);
    libevdev_set_id_vendor(mouse.get(), source ? libevdev_get_id_vendor(source) : 0);
    libevdev_set_id_product(mouse.get(), source ? libevdev_get_id_product(source) : 0);
    libevdev_set_id_version(mouse.get(), source ? libevdev_get_id_version(source) : 1);
    // Everything the engine can write, and whatever else the source has,
    // which passes through as it is.
    for (const std::uint16_t code : ButtonMap::DefaultCodes())
        Enable(mouse.get(), EV_KEY, code);
    for (const unsigned rel : {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        Enable(mouse.get(), EV_REL, rel);
    if (source) {
        for (unsigned code = 0; code <= KEY_MAX; ++code)
            if (libevdev_has_event_code(source, EV_KEY, code))
                Enable(mouse.get(), EV_KEY, code);
        for (unsigned code = 0; code <= REL_MAX; ++code)
            if (libevdev_has_event_code(source, EV_REL, code))
                Enable(mouse.get(), EV_REL, code);
        for (unsigned code = 0; code <= MSC_MAX; ++code)
            if (code != MSC_SCAN && libevdev_has_event_code(source, EV_MSC, code))
                Enable(mouse.get(), EV_MSC, code);
    }
    libevdev_enable_property(mouse.get(), INPUT_PROP_POINTER);

    std::unique_ptr<libevdev, DevFree> keyboard(libevdev_new());
    libevdev_set_name(keyboard.get(), kVirtualKeyboardName);
    libevdev_set_phys(keyboard.get(), kOwnPhys);
    libevdev_set_id_bustype(keyboard.get(), BUS_VIRTUAL);
    // Every key of a keyboard and the media and application keys; no mouse
    // buttons, so the desktop takes it for a keyboard.
    for (unsigned code = KEY_ESC; code < BTN_MISC; ++code)
        Enable(keyboard.get(), EV_KEY, code);
    for (unsigned code = KEY_OK; code < BTN_DPAD_UP; ++code)
        Enable(keyboard.get(), EV_KEY, code);

    int rc = CreateDevice(mouse.get(), m_mouseFd, &m_mouse);
    if (rc < 0) {
        m_mouse = nullptr;
        if (error)
            *error = QStringLiteral("/dev/uinput: %1").arg(Error(rc));
        return false;
    }
    rc = CreateDevice(keyboard.get(), m_keyboardFd, &m_keyboard);
    if (rc < 0) {
        m_keyboard = nullptr;
        Destroy();
        if (error)
            *error = QStringLiteral("/dev/uinput: %1").arg(Error(rc));
        return false;
    }
    return true;
}

void VirtualDevices::Destroy()
{
    if (m_mouse)
        libevdev_uinput_destroy(m_mouse);
    if (m_keyboard)
        libevdev_uinput_destroy(m_keyboard);
    m_mouse = m_keyboard = nullptr;
    for (int* fd : {&m_mouseFd, &m_keyboardFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (m_record)
        std::fclose(m_record);
    m_record = nullptr;
}

QString VirtualDevices::MouseNode() const
{
    return m_mouse ? QString::fromUtf8(libevdev_uinput_get_devnode(m_mouse)) : QString();
}

QString VirtualDevices::KeyboardNode() const
{
    return m_keyboard ? QString::fromUtf8(libevdev_uinput_get_devnode(m_keyboard)) : QString();
}

void VirtualDevices::Write(Target target, const InputEvent& e)
{
    if (m_record) {
        std::fprintf(m_record, "%s %s %s %d\n", target == Target::Mouse ? "mouse" : "keyboard",
                     libevdev_event_type_get_name(e.type), libevdev_event_code_get_name(e.type, e.code),
                     e.value);
        if (e.type == EV_SYN)
            std::fflush(m_record);
        return;
    }
    libevdev_uinput* device = target == Target::Mouse ? m_mouse : m_keyboard;
    if (device)
        libevdev_uinput_write_event(device, e.type, e.code, e.value);
}

} // namespace q5::mousehost
