#pragma once

#include "public/datafolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Shared pieces of q5ctl: what one call of the program asked for, the output
// and error helpers, and one function per command.

namespace q5 {
struct SettingsRecord;
}

namespace q5::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A mistake in how the program was called. Thrown by the argument helpers so
// that a command reads as its happy path; main turns it into exit status 2.
struct UsageError
{
    QString message;
};

struct Invocation
{
    DataFolder folder;
    QString command;                // e.g. "ini get", for messages
    QStringList args;               // the words after the command
    std::optional<QString> file;    // --file PATH
    bool raw = false;               // --raw
    std::optional<QString> count;   // --count N
    std::optional<QString> timeout; // --timeout S
    bool force = false;             // --force
};

void PrintOut(const QString& text);
void PrintOut(const QByteArray& bytes);
// Prints "q5ctl: <message>" on stderr and returns kExitFailed.
int Fail(const QString& message);

// Decimal, or hexadecimal after "0x", with an optional sign and nothing else
// around it. Throws UsageError naming `what` when the text is not a number in
// [min, max].
qint64 ParseNumber(const QString& text, qint64 min, qint64 max, const QString& what);
// "0x" and two uppercase hex digits.
QString HexByte(std::uint8_t value);

// A file the command cannot do without; false after a message when it is
// missing or cannot be read.
bool CheckFileReadable(const QString& path);

// The file a command works on: NAME resolved in the data folder (profiles or
// macros), or the path given with --file. Exactly one of the two must be
// given. Fails with a message (returns nullopt) when the name cannot be a file
// name or the file is not there.
enum class NamedFile
{
    Profile,
    Macro
};
std::optional<QString> SourceFile(const Invocation& call, NamedFile kind);
// False after a message when `name` cannot be a file name of its kind.
bool CheckSafeName(const QString& name, NamedFile kind);

// True when no configuration program runs; else false after a message. The
// commands that change the profile or macro list, or profiles, need it.
bool CheckProgramClosed();

// The readable form of a profile for `profile show`.
QString ProfileTable(const SettingsRecord& record);

// The application object the waiting commands need, made on first use.
QCoreApplication& Application();

int IniGet(const Invocation& call);
int IniGetInt(const Invocation& call);
int IniGetStruct(const Invocation& call);
int IniSet(const Invocation& call);
int IniSetInt(const Invocation& call);
int IniSetStruct(const Invocation& call);

int DeviceList(const Invocation& call);
int DeviceUse(const Invocation& call);
int DeviceDpi(const Invocation& call);
int DeviceLearn(const Invocation& call);
int DeviceStatus(const Invocation& call);

int ProfileShow(const Invocation& call);
int ProfileList(const Invocation& call);
int ProfileCurrent(const Invocation& call);
int ProfileUse(const Invocation& call);
int ProfileLink(const Invocation& call);
int ProfileUnlink(const Invocation& call);
int ProfileLinks(const Invocation& call);
int ProfileNew(const Invocation& call);
int ProfileCopy(const Invocation& call);
int ProfileRename(const Invocation& call);
int ProfileDelete(const Invocation& call);

int MacroShow(const Invocation& call);
int MacroCompile(const Invocation& call);
int MacroList(const Invocation& call);
int MacroRename(const Invocation& call);
int MacroDelete(const Invocation& call);

int KeyLookup(const Invocation& call);
int GroupSwitch(const Invocation& call);
int CloseProgram(const Invocation& call);
int PostMessage(const Invocation& call);
int FindTitle(const Invocation& call);
int Listen(const Invocation& call);
int HookReports(const Invocation& call);
int VkLookup(const Invocation& call);

} // namespace q5::cli
