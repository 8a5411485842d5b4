#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace q5 {

// What tells one program in front from another: a native program by its
// executable, a Windows game under Wine or Proton (whose executable is the
// same loader for every game) by its command line and environment, any
// window by its class. Kept apart from /proc so tests feed recorded facts.
struct ProcessFacts
{
    QString executable;                  // /proc/PID/exe, empty when it cannot be read
    QStringList commandLine;             // argv, argv[0] first
    QHash<QString, QString> environment; // only the variables KeptVariables names
    QStringList windowClasses;           // WM_CLASS instance and class, or a Wayland app id

    bool isEmpty() const
    {
        return executable.isEmpty() && commandLine.isEmpty() && environment.isEmpty() &&
               windowClasses.isEmpty();
    }

    // The variables a rule looks at. The rest of a process's environment
    // may hold secrets and is never kept.
    static const QStringList& KeptVariables();

    // Reads /proc/PID; what cannot be read (another user's process, a
    // process gone meanwhile) stays empty.
    static ProcessFacts OfProcess(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

    // The Windows executables the process runs as, file names in lower case
    // ("game.exe"): Wine's argv[0] (Z:\games\game.exe), and for a process of
    // Wine or Proton any argument naming an .exe, as Proton's wrappers pass
    // the game. Empty for a native program.
    QStringList WindowsExecutables() const;

    // The Steam app id from the environment or a steam_app_N window class;
    // empty when there is none.
    QStringList SteamAppIds() const;

    friend bool operator==(const ProcessFacts&, const ProcessFacts&) = default;
};

} // namespace q5
