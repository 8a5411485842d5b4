// q5ctl: the command-line companion of the configuration program. It reads
// and writes the same data-folder files, so set-ups can be scripted and the
// files the device host reads can be inspected.

#include "cli/cli.h"

#include "q5version.h"

#include <QFile>

#include <exception>

using namespace q5;
using namespace q5::cli;

namespace {

enum OptionMask : unsigned
{
    kFileOption = 1,
    kRawOption = 2,
    kWaitOptions = 4, // --count and --timeout
    kForceOption = 8,
};

struct Command
{
    const char16_t* name;     // one or two words
    const char16_t* synopsis; // the arguments, for the help and usage errors
    const char16_t* summary;
    int minArgs;
    int maxArgs;
    unsigned options;
    int (*run)(const Invocation&);
};

// clang-format off
const Command kCommands[] = {
    {u"ini get", u"FILE SECTION KEY [DEFAULT]",
     u"Print a value; DEFAULT, or an empty line, when it is missing.", 3, 4, 0, IniGet},
    {u"ini get-int", u"FILE SECTION KEY DEFAULT",
     u"Print a value read as an integer.", 4, 4, 0, IniGetInt},
    {u"ini get-struct", u"FILE SECTION KEY SIZE",
     u"Print a block of SIZE bytes as hex; fails when it is missing or damaged.", 4, 4, 0, IniGetStruct},
    {u"ini set", u"FILE SECTION KEY VALUE",
     u"Write a value.", 4, 4, 0, IniSet},
    {u"ini set-int", u"FILE SECTION KEY N",
     u"Write an integer.", 4, 4, 0, IniSetInt},
    {u"ini set-struct", u"FILE SECTION KEY HEX",
     u"Write bytes given as hex digits as a block with its checksum.", 4, 4, 0, IniSetStruct},
    {u"profile show", u"(NAME | --file PATH) [--raw]",
     u"Print a profile as a table per group: each button's function and key, macro or program,\n"
     u"      the DPI stages and the LED, values out of range corrected as the program loads them.\n"
     u"      --raw prints the file as it is.", 0, 1, kFileOption | kRawOption, ProfileShow},
    {u"profile list", u"",
     u"Print the names of the profiles, one per line, as the profile menu lists them.", 0, 0, 0,
     ProfileList},
    {u"profile current", u"",
     u"Print the name of the current profile.", 0, 0, 0, ProfileCurrent},
    {u"profile use", u"NAME [--force]",
     u"Make a profile current, tell the configuration program and wait until the device host has\n"
     u"      taken it over (exit 1 when it does not answer within 2 seconds). Refused while the\n"
     u"      configuration program holds unsaved changes or cannot be asked, unless --force.",
     1, 1, kForceOption, ProfileUse},
    {u"profile new", u"NAME",
     u"Make a profile with the factory settings and make it current.", 1, 1, 0, ProfileNew},
    {u"profile copy", u"FROM TO",
     u"Save a copy of profile FROM as TO; the current profile stays.", 2, 2, 0, ProfileCopy},
    {u"profile rename", u"FROM TO",
     u"Rename a profile (not the current one); its linked programs go with it.", 2, 2, 0, ProfileRename},
    {u"profile delete", u"NAME",
     u"Delete a profile and its file (not the current one).", 1, 1, 0, ProfileDelete},
    {u"profile link", u"NAME RULE",
     u"Link a program to a profile: its windows in front make the profile current. RULE is the\n"
     u"      program's full path, exe:GAME.exe (a Windows game under Wine or Proton), steam:APPID\n"
     u"      or class:NAME (a window class or Wayland app id). When several match, steam: wins,\n"
     u"      then exe:, then a path, then class:.",
     2, 2, 0, ProfileLink},
    {u"profile unlink", u"NAME RULE",
     u"Remove the link of a program to a profile.", 2, 2, 0, ProfileUnlink},
    {u"profile links", u"[NAME]",
     u"Print the programs linked to NAME, or every link as PROFILE<tab>RULE. When the running tray\n"
     u"      program found nothing that tells the window in front, says why on stderr.",
     0, 1, 0, ProfileLinks},
    {u"device list", u"",
     u"Print the mice the device host sees: name, vendor:product, taken or not and why, node.", 0, 0, 0,
     DeviceList},
    {u"device use", u"NAME | auto",
     u"Take only the mouse NAME, or (auto) every mouse with side buttons.", 1, 1, 0, DeviceUse},
    {u"device dpi", u"N [VENDOR:PRODUCT]",
     u"Tell the host the mouse's own resolution (0 forgets it); DPI stages are scaled against it.", 1, 2,
     0, DeviceDpi},
    {u"device learn", u"N [--timeout S]",
     u"Make the next button pressed on the mouse its button N (1..8).", 1, 1, kWaitOptions, DeviceLearn},
    {u"device status", u"",
     u"Print what the device host applied, what it could not and why, and what access is missing.", 0, 0,
     0, DeviceStatus},
    {u"macro show", u"(NAME | --file PATH)",
     u"Print the events as the macro editor lists them: key, press or release, pause in ms\n"
     u"      (tab-separated).", 0, 1, kFileOption, MacroShow},
    {u"macro list", u"",
     u"Print the names of the macros, one per line.", 0, 0, 0, MacroList},
    {u"macro rename", u"FROM TO",
     u"Rename a macro; the buttons that carry it, in every profile, take the new name.", 2, 2, 0,
     MacroRename},
    {u"macro delete", u"NAME [--force]",
     u"Delete a macro. One that buttons use needs --force, and puts those buttons back to their\n"
     u"      factory functions.", 1, 1, kForceOption, MacroDelete},
    {u"macro compile", u"(NAME | --file PATH)",
     u"Print the button fields the macro compiles into.", 0, 1, kFileOption, MacroCompile},
    {u"key", u"NUMBER",
     u"Print the name, virtual-key code and HID usage of a key number.", 1, 1, 0, KeyLookup},
    {u"vk", u"CODE",
     u"Print the key number, name and HID usage of a virtual-key code.", 1, 1, 0, VkLookup},
    {u"group", u"N",
     u"Make group N (1..5) current in the running configuration program.", 1, 1, 0, GroupSwitch},
    {u"close", u"",
     u"Close the running configuration program without saving.", 0, 0, 0, CloseProgram},
    {u"post", u"TITLE MESSAGE [WPARAM [LPARAM]]",
     u"Post one message to the window bus endpoint TITLE.", 2, 4, 0, PostMessage},
    {u"find", u"TITLE",
     u"Exit 0 when a program has published TITLE on the window bus, else 1.", 1, 1, 0, FindTitle},
    {u"listen", u"TITLE [--count N] [--timeout S]",
     u"Publish TITLE and print each message received as MESSAGE WPARAM LPARAM.", 1, 1, kWaitOptions, Listen},
    {u"hook", u"[--count N] [--timeout S]",
     u"Print the key and mouse-button reports of the key-hook library.", 0, 0, kWaitOptions, HookReports},
};
// clang-format on

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QString Synopsis(const Command& c)
{
    const QString args = Text(c.synopsis);
    return args.isEmpty() ? Text(c.name) : Text(c.name) + u' ' + args;
}

QString HelpText()
{
    QString help = QStringLiteral("Usage: q5ctl [--data DIR] COMMAND [ARGUMENTS]\n"
                                  "\n"
                                  "Reads and writes the files of the gaming mouse's data folder.\n"
                                  "\n"
                                  "Commands:\n");
    for (const Command& c : kCommands)
        help += QStringLiteral("  %1\n      %2\n").arg(Synopsis(c), Text(c.summary));
    help += QStringLiteral("\n"
                           "NAME is a profile in Profiles/ or a macro in Macros/ of the data folder.\n"
                           "The commands that change profiles or macros refuse while the configuration\n"
                           "program runs: it keeps its own copy of the lists.\n"
                           "Numbers are decimal or hex with 0x; NUMBER and CODE are 0..255.\n"
                           "listen and hook end after --count N messages (exit 1 when --timeout S\n"
                           "seconds pass first), after S seconds, or when interrupted.\n"
                           "\n"
                           "Options:\n"
                           "  --data DIR  the data folder; default $XDG_CONFIG_HOME/Q5/Gaming Mouse/\n"
                           "              (~/.config/Q5/Gaming Mouse/ when XDG_CONFIG_HOME is not set)\n"
                           "  --help      print this help\n"
                           "  --version   print the version\n"
                           "  --          end of options: later arguments are taken as they are\n"
                           "\n"
                           "Exit status: 0 done, 1 refused or failed, 2 usage error.\n");
    return help;
}

struct CommandLine
{
    QStringList words;
    std::optional<QString> data;
    std::optional<QString> file;
    std::optional<QString> count;
    std::optional<QString> timeout;
    bool raw = false;
    bool force = false;
    bool help = false;
    bool version = false;
};

// Options may stand anywhere, before or after the command, so a value that
// starts with "--" has to come after "--".
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (optionsEnded || !a.startsWith(u"--")) {
            line.words.append(a);
        } else if (a == u"--") {
            optionsEnded = true;
        } else if (a == u"--help") {
            line.help = true;
        } else if (a == u"--version") {
            line.version = true;
        } else if (a == u"--raw") {
            line.raw = true;
        } else if (a == u"--force") {
            line.force = true;
        } else {
            const qsizetype equals = a.indexOf(u'=');
            const QString option = a.left(equals);
            std::optional<QString>* slot = option == u"--data"      ? &line.data
                                           : option == u"--file"    ? &line.file
                                           : option == u"--count"   ? &line.count
                                           : option == u"--timeout" ? &line.timeout
                                                                    : nullptr;
            if (!slot)
                throw UsageError{QStringLiteral("unknown option '%1'").arg(a)};
            if (equals < 0 && i + 1 == arguments.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
            const QString value = equals >= 0 ? a.mid(equals + 1) : arguments[++i];
            if (value.isEmpty())
                throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
            *slot = value;
        }
    }
    return line;
}

const Command& FindCommand(const QStringList& words, qsizetype& wordsUsed)
{
    for (const Command& c : kCommands) {
        const QStringList name = Text(c.name).split(u' ');
        if (words.mid(0, name.size()) == name) {
            wordsUsed = name.size();
            return c;
        }
    }
    // A group word such as "ini" with a missing or wrong second word.
    const QString group = words.front() + u' ';
    QStringList known;
    for (const Command& c : kCommands) {
        if (Text(c.name).startsWith(group))
            known.append(Text(c.name).mid(group.size()));
    }
    if (known.isEmpty())
        throw UsageError{QStringLiteral("unknown command '%1'").arg(words.front())};
    const QString problem = words.size() == 1
                                ? QStringLiteral("'%1' needs a command").arg(words.front())
                                : QStringLiteral("unknown command '%1 %2'").arg(words[0], words[1]);
    throw UsageError{problem + QStringLiteral("; one of: ") + known.join(QStringLiteral(", "))};
}

int Run(const QStringList& arguments)
{
    const CommandLine line = ParseCommandLine(arguments);
    if (line.help || line.words.value(0) == u"help") {
        PrintOut(HelpText());
        return kExitOk;
    }
    if (line.version) {
        PrintOut(QStringLiteral("q5ctl %1\n").arg(QStringLiteral(Q5_VERSION)));
        return kExitOk;
    }
    if (line.words.isEmpty())
        throw UsageError{QStringLiteral("no command given")};

    qsizetype wordsUsed = 0;
    const Command& command = FindCommand(line.words, wordsUsed);
    const QString name = Text(command.name);
    if (line.file && !(command.options & kFileOption))
        throw UsageError{QStringLiteral("--file does not apply to '%1'").arg(name)};
    if (line.raw && !(command.options & kRawOption))
        throw UsageError{QStringLiteral("--raw does not apply to '%1'").arg(name)};
    if (line.force && !(command.options & kForceOption))
        throw UsageError{QStringLiteral("--force does not apply to '%1'").arg(name)};
    if ((line.count || line.timeout) && !(command.options & kWaitOptions))
        throw UsageError{QStringLiteral("--count and --timeout do not apply to '%1'").arg(name)};
    const QStringList args = line.words.mid(wordsUsed);
    if (args.size() < command.minArgs || args.size() > command.maxArgs)
        throw UsageError{QStringLiteral("usage: q5ctl %1").arg(Synopsis(command))};

    const Invocation call{DataFolder(line.data.value_or(DataFolder::DefaultRoot())),
                          name,
                          args,
                          line.file,
                          line.raw,
                          line.count,
                          line.timeout,
                          line.force};
    return command.run(call);
}

} // namespace

int main(int argc, char** argv)
{
    // What the shared code logs (a file refused as damaged, a full queue) is
    // part of q5ctl's own error output, so it carries the same prefix.
    qSetMessagePattern(QStringLiteral("q5ctl: %{if-category}%{category}: %{endif}%{message}"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    try {
        return Run(arguments);
    } catch (const UsageError& error) {
        Fail(error.message + QStringLiteral("\nTry 'q5ctl --help'."));
        return kExitUsage;
    } catch (const std::exception& error) {
        return Fail(QString::fromLocal8Bit(error.what()));
    }
}
