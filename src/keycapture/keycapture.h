#pragma once

#include "hook/hookapi.h"
#include "platform/services.h"
#include "platform/windowmessage.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace q5 {

// The key hook's reports to the window that installed it.
inline constexpr std::uint32_t WM_KEYHOOK_REPORT = Q5_HOOK_KEY_MESSAGE;     // wParam vk, lParam flags
inline constexpr std::uint32_t WM_MOUSEHOOK_REPORT = Q5_HOOK_MOUSE_MESSAGE; // wParam the mouse message
inline constexpr platform::LParam kKeyReportExtended = Q5_HOOK_FLAG_EXTENDED;
inline constexpr platform::LParam kKeyReportReleased = Q5_HOOK_FLAG_RELEASED;

// The key number the single-key dialog shows for one key report: the key
// table's number of the virtual-key code, with the Japanese-keyboard keys and
// the 102nd key renamed, and keypad Enter told apart from the main Enter by
// its extended flag. Reports with any flag besides "released" and "extended"
// (Alt held) keep the plain number.
std::uint8_t CaptureKeyNumber(platform::WParam vk, platform::LParam flags);

// What a window that runs the single-key dialog keeps of the key hook's
// reports, and what it tells the dialog. The main window owns one for its
// whole life:
//
//     capture.Reset();
//     hook.InstallHook(this); hook.EnableHook(true);
//     const int result = CSingleKey::Run();   // 1034 -> capture.HandleKeyReport
//     if (result == CSingleKey::Ok)
//         if (const auto usage = capture.HidUsageOfCapture())
//             ... SingleKeyLabel(capture.capturedName()), ButtonID = *usage ...
//     hook.RemoveHook(); hook.EnableHook(false);
class KeyCapture
{
public:
    // A dialog run starts: forgets the key name, that a key was reported and
    // the last report. The last key code stays.
    //
    // The last report is forgotten because reports are ignored between runs:
    // a run ended by pressing Enter leaves that press as the last report, and
    // the next run would drop its own Enter press as a repeat and end with
    // no key at all.
    void Reset();

    // The whole handler of WM_KEYHOOK_REPORT: finds the running single-key
    // dialog and, unless the report repeats the last one, captures the key
    // and posts WM_SINGLEKEY_SHOW with its key number to the dialog. Without
    // a running dialog nothing changes, not even the last report. True when
    // the dialog was told.
    bool HandleKeyReport(platform::WParam vk, platform::LParam flags);
    // The same with the dialog given; a null dialog is no running dialog.
    bool HandleKeyReport(platform::WParam vk, platform::LParam flags, QObject* dialog);

    // Only the capture: false for a repeat of the last report; otherwise the
    // key becomes the captured one and keyNumber() is what to show.
    bool OnKeyReport(platform::WParam vk, platform::LParam flags);

    // A key was reported since Reset().
    bool hasCapture() const { return m_capturedThisRun; }
    // The virtual-key code of the last key reported in any run; none before
    // the first report.
    std::optional<platform::WParam> capturedVk() const { return m_capturedVk; }
    // The name of the captured key as shown; empty after Reset() and for keys
    // without a name.
    const QString& capturedName() const { return m_capturedName; }
    // The key number of the last key reported.
    std::uint8_t keyNumber() const { return m_keyNumber; }

    // The HID usage to store for the key captured in this run; none when no
    // key was reported since Reset() or the key has no usage. The button is
    // then left as it was.
    std::optional<std::uint8_t> HidUsageOfCapture() const;

private:
    struct Report
    {
        platform::WParam vk;
        platform::LParam flags;
        bool operator==(const Report&) const = default;
    };

    std::optional<Report> m_lastReport;
    std::optional<platform::WParam> m_capturedVk;
    QString m_capturedName;
    std::uint8_t m_keyNumber = 0;
    bool m_capturedThisRun = false;
};

// A single-key button's label for the name of its key: "Single (A )".
QString SingleKeyLabel(const QString& keyName);
// The label of a stored single-key assignment, from its HID usage. A usage
// without a key shows an empty name rather than some other key's.
QString SingleKeyLabelOfUsage(std::uint8_t usage);

// The key-hook library beside the program and its five exports. Exports the
// library lacks are not called; a missing library makes every call a no-op.
// Reports arrive at the window given to InstallHook/InstallMouseHook as
// posted window messages (WM_KEYHOOK_REPORT, WM_MOUSEHOOK_REPORT).
//
// The calls are the owner's to make, in the order its design gives. Only one
// thing happens on destruction: a hook this object installed and did not
// remove is removed, because the library would otherwise go on posting
// through a context that no longer exists.
class HookLibrary
{
public:
    // <program folder>/libKBHook.so
    static QString DefaultPath();

    HookLibrary();
    explicit HookLibrary(const QString& path);
    ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    bool isLoaded() const { return m_library.isLoaded(); }
    QString errorString() const { return m_library.errorString(); }

    enum class Export
    {
        InstallHook,
        RemoveHook,
        InstallMouseHook,
        RemoveMouseHook,
        EnableHook
    };
    bool hasExport(Export which) const;

    // Each returns whether the export was there and was called. A window that
    // is destroyed while its hook is installed gets nothing more; the reports
    // are dropped.
    bool InstallHook(QObject* window);
    bool RemoveHook();
    bool InstallMouseHook(QObject* window);
    bool RemoveMouseHook();
    bool EnableHook(bool enable);

private:
    struct Forwarder;

    Forwarder* ForwarderFor(QObject* window);
    void DropUnused();

    // Declared before the library so that they outlive it: once the library
    // is unloaded, nothing can post through them any more.
    std::vector<std::unique_ptr<Forwarder>> m_forwarders;
    Forwarder* m_keyboard = nullptr; // what the library was given for keys, until removed
    Forwarder* m_mouse = nullptr;

    platform::SharedLibrary m_library;
    Q5InstallHookFn m_installHook = nullptr;
    Q5RemoveHookFn m_removeHook = nullptr;
    Q5InstallHookFn m_installMouseHook = nullptr;
    Q5RemoveHookFn m_removeMouseHook = nullptr;
    Q5EnableHookFn m_enableHook = nullptr;
};

} // namespace q5
