#pragma once

#include "public/datafolder.h"

#include <QString>

#include <functional>

namespace q5 {

class HookLibrary;
class PointerSettingsWriter;
struct SettingsRecord;

namespace platform {
class FileDialogs;
}

// What the settings panel works on, given by the main window that owns it.
struct PanelServices
{
    SettingsRecord* working = nullptr;
    DataFolder data{QString()};
    // Where the double-click time goes the moment its slider moves.
    PointerSettingsWriter* pointerSettings = nullptr;
    platform::FileDialogs* fileDialogs = nullptr;
    // Opens a file or web page with the desktop's handler; false when none took it.
    std::function<bool(const QString&)> openWithDesktop;
    // The folder the program and its help page live in, ending in '/'.
    QString programFolder;
    // The key-hook library the main window loaded, for the macro editor's
    // recording; null or unset when there is none.
    std::function<HookLibrary*()> keyHook;
};

} // namespace q5
