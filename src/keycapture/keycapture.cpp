#include "keycapture/keycapture.h"

#include "keycapture/singlekey.h"
#include "macros/keytables.h"

#include <QLoggingCategory>
#include <QObject>

#include <mutex>
#include <utility>

Q_LOGGING_CATEGORY(lcKeyCapture, "q5.keycapture", QtWarningMsg)

namespace q5 {

namespace {

struct RenamedKey
{
    platform::WParam vk;
    bool onPress;
    bool onRelease;
    std::uint8_t keyNumber;
};

// Keys of Japanese keyboards (and the 102nd key) whose code the key table
// does not know, or knows under another key's number. Some are reported under
// their own name only on release; their press shows the plain number.
//
// The period key (0xBE) keeps its own name "." here: a Caps Lock reaches us as
// 0x14, so renaming 0xBE to "Caps Lock" would only mislabel the period key,
// which still stores the period's usage.
constexpr RenamedKey kRenamedKeys[] = {
    {0x1D, true, true, 0xF6},  // Muhenkan
    {0xE2, true, true, 0xFB},  // 102nd key; the table would give Henkan's number
    {0xF0, true, true, 0xF8},  // Eisu
    {0xF2, true, true, 0xF8},  // Hiragana/Katakana
    {0xF4, true, false, 0xFC}, // Hankaku/Zenkaku, which alternates between
    {0xF3, false, true, 0xFC}, // two codes
    {0x1C, false, true, 0xF7}, // Henkan
    {0xCF, false, true, 0xF9}, // codes no standard keyboard sends, kept for
    {0xE9, false, true, 0xFA}, // the keyboards that do
};

constexpr platform::WParam kVkReturn = 0x0D;
constexpr std::uint8_t kKeyNumpadEnter = 0x74;

// Codes beyond one byte have no row in any key table.
std::optional<std::uint8_t> ByteVk(platform::WParam vk)
{
    if (vk > 0xFF)
        return std::nullopt;
    return std::uint8_t(vk);
}

} // namespace

std::uint8_t CaptureKeyNumber(platform::WParam vk, platform::LParam flags)
{
    const std::optional<std::uint8_t> code = ByteVk(vk);
    std::uint8_t keyNumber = code ? VkToKeyNumber(*code) : 0;

    const platform::LParam withoutRelease = flags & ~kKeyReportReleased;
    const bool released = (flags & kKeyReportReleased) != 0;
    if (withoutRelease == 0) {
        for (const RenamedKey& row : kRenamedKeys) {
            if (row.vk == vk && (released ? row.onRelease : row.onPress))
                keyNumber = row.keyNumber;
        }
    } else if (withoutRelease == kKeyReportExtended && vk == kVkReturn) {
        keyNumber = kKeyNumpadEnter;
    }
    return keyNumber;
}

void KeyCapture::Reset()
{
    m_capturedName.clear();
    m_capturedThisRun = false;
    m_lastReport.reset();
}

bool KeyCapture::HandleKeyReport(platform::WParam vk, platform::LParam flags)
{
    return HandleKeyReport(vk, flags, CSingleKey::Find());
}

bool KeyCapture::HandleKeyReport(platform::WParam vk, platform::LParam flags, QObject* dialog)
{
    if (!dialog)
        return false;
    if (!OnKeyReport(vk, flags))
        return false;
    platform::PostWindowMessage(dialog, WM_SINGLEKEY_SHOW, m_keyNumber, 0);
    return true;
}

bool KeyCapture::OnKeyReport(platform::WParam vk, platform::LParam flags)
{
    // A held key repeats its press report unchanged; only a change counts.
    const Report report{vk, flags};
    if (m_lastReport == report)
        return false;
    qCDebug(lcKeyCapture, "key report for the single-key dialog: virtual key %llx, flags %llx",
            static_cast<unsigned long long>(vk), static_cast<unsigned long long>(flags));

    m_keyNumber = CaptureKeyNumber(vk, flags);
    m_capturedName = KeyNameOf(m_keyNumber);
    m_capturedVk = vk;
    m_capturedThisRun = true;
    m_lastReport = report;
    return true;
}

std::optional<std::uint8_t> KeyCapture::HidUsageOfCapture() const
{
    if (!m_capturedThisRun || !m_capturedVk)
        return std::nullopt;
    const std::optional<std::uint8_t> code = ByteVk(*m_capturedVk);
    return code ? VkToHidUsage(*code) : std::nullopt;
}

QString SingleKeyLabel(const QString& keyName)
{
    return QStringLiteral("Single (") + keyName + QStringLiteral(" )");
}

QString SingleKeyLabelOfUsage(std::uint8_t usage)
{
    // Code 0 would name the last row without a code, a Japanese key.
    const std::optional<std::uint8_t> vk = HidUsageToVk(usage);
    return SingleKeyLabel(vk ? KeyNameOf(VkToKeyNumber(*vk)) : QString());
}

// The context the library posts through, from its own thread. The window is
// forgotten under the lock when it is destroyed, so a report either reaches a
// living window (whose queued events die with it) or is dropped.
struct HookLibrary::Forwarder
{
    explicit Forwarder(QObject* target) : window(target)
    {
        hookTarget = Q5HookTarget{&Forwarder::Post, this};
        watch = QObject::connect(target, &QObject::destroyed, [this] { Detach(); });
    }
    ~Forwarder() { QObject::disconnect(watch); }
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    static void Post(void* context, unsigned int message, unsigned long wParam, long lParam)
    {
        auto* self = static_cast<Forwarder*>(context);
        std::lock_guard lock(self->mutex);
        if (self->window)
            platform::PostWindowMessage(self->window, message, wParam, lParam);
    }

    void Detach()
    {
        std::lock_guard lock(mutex);
        window = nullptr;
    }

    QObject* Window()
    {
        std::lock_guard lock(mutex);
        return window;
    }

    Q5HookTarget hookTarget{};
    std::mutex mutex;
    QObject* window;
    QMetaObject::Connection watch;
};

QString HookLibrary::DefaultPath()
{
    return platform::ProgramFolder() + QStringLiteral(Q5_HOOK_LIBRARY_NAME);
}

HookLibrary::HookLibrary() : HookLibrary(DefaultPath()) {}

HookLibrary::HookLibrary(const QString& path) : m_library(path)
{
    if (!m_library.isLoaded()) {
        qCWarning(lcKeyCapture).noquote() << "no key hook:" << path << "did not load;"
                                          << "single keys and macros cannot be captured";
        return;
    }
    m_installHook = m_library.Resolve<Q5InstallHookFn>("installhook");
    m_removeHook = m_library.Resolve<Q5RemoveHookFn>("removehook");
    m_installMouseHook = m_library.Resolve<Q5InstallHookFn>("installmousehook");
    m_removeMouseHook = m_library.Resolve<Q5RemoveHookFn>("removemousehook");
    m_enableHook = m_library.Resolve<Q5EnableHookFn>("enablehook");
    const std::pair<const char*, bool> exports[] = {
        {"installhook", m_installHook != nullptr},
        {"removehook", m_removeHook != nullptr},
        {"installmousehook", m_installMouseHook != nullptr},
        {"removemousehook", m_removeMouseHook != nullptr},
        {"enablehook", m_enableHook != nullptr},
    };
    for (const auto& [name, found] : exports) {
        if (!found)
            qCWarning(lcKeyCapture).noquote() << path << "lacks the export" << name << "; it is not called";
    }
}

HookLibrary::~HookLibrary()
{
    if (m_keyboard && m_removeHook)
        m_removeHook();
    if (m_mouse && m_removeMouseHook)
        m_removeMouseHook();
    // A library that can install but not remove may keep posting through what
    // it was given, if someone else keeps it loaded: leave that behind, mute.
    for (Forwarder* kept : {m_keyboard && !m_removeHook ? m_keyboard : nullptr,
                            m_mouse && !m_removeMouseHook ? m_mouse : nullptr}) {
        if (!kept)
            continue;
        kept->Detach();
        for (auto& forwarder : m_forwarders) {
            if (forwarder.get() == kept) {
                QObject::disconnect(kept->watch);
                (void)forwarder.release();
            }
        }
    }
}

bool HookLibrary::hasExport(Export which) const
{
    switch (which) {
    case Export::InstallHook:
        return m_installHook != nullptr;
    case Export::RemoveHook:
        return m_removeHook != nullptr;
    case Export::InstallMouseHook:
        return m_installMouseHook != nullptr;
    case Export::RemoveMouseHook:
        return m_removeMouseHook != nullptr;
    case Export::EnableHook:
        return m_enableHook != nullptr;
    }
    return false;
}

bool HookLibrary::InstallHook(QObject* window)
{
    if (!m_installHook)
        return false;
    if (!window) {
        qCWarning(lcKeyCapture) << "installhook without a window is not called";
        return false;
    }
    Forwarder* forwarder = ForwarderFor(window);
    m_installHook(&forwarder->hookTarget);
    m_keyboard = forwarder;
    DropUnused();
    return true;
}

bool HookLibrary::RemoveHook()
{
    if (!m_removeHook)
        return false;
    m_removeHook();
    m_keyboard = nullptr;
    DropUnused();
    return true;
}

bool HookLibrary::InstallMouseHook(QObject* window)
{
    if (!m_installMouseHook)
        return false;
    if (!window) {
        qCWarning(lcKeyCapture) << "installmousehook without a window is not called";
        return false;
    }
    Forwarder* forwarder = ForwarderFor(window);
    m_installMouseHook(&forwarder->hookTarget);
    m_mouse = forwarder;
    DropUnused();
    return true;
}

bool HookLibrary::RemoveMouseHook()
{
    if (!m_removeMouseHook)
        return false;
    m_removeMouseHook();
    m_mouse = nullptr;
    DropUnused();
    return true;
}

bool HookLibrary::EnableHook(bool enable)
{
    if (!m_enableHook)
        return false;
    m_enableHook(enable ? 1 : 0);
    return true;
}

HookLibrary::Forwarder* HookLibrary::ForwarderFor(QObject* window)
{
    for (const auto& forwarder : m_forwarders) {
        if (forwarder->Window() == window)
            return forwarder.get();
    }
    m_forwarders.push_back(std::make_unique<Forwarder>(window));
    return m_forwarders.back().get();
}

void HookLibrary::DropUnused()
{
    // Whatever the library no longer holds and whose window is gone.
    std::erase_if(m_forwarders, [this](const std::unique_ptr<Forwarder>& forwarder) {
        return forwarder.get() != m_keyboard && forwarder.get() != m_mouse && !forwarder->Window();
    });
}

} // namespace q5
