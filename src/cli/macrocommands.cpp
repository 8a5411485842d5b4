#include "cli/cli.h"

#include "macros/keytables.h"
#include "macros/macrocompile.h"
#include "macros/macrolist.h"
#include "macros/macromodel.h"
#include "macros/macrorows.h"
#include "macros/macrousers.h"
#include "public/inifile.h"
#include "public/settingsrecord.h"

#include <cstring>

namespace q5::cli {
namespace {

QString KeyLabel(std::uint8_t keyNumber)
{
    const QString name = KeyNameOf(keyNumber);
    // The editor would show an empty row; the number says more.
    return name.isEmpty() ? HexByte(keyNumber) : name;
}

// The program itself opens a macro without a valid block as an empty one; here
// that would pass a damaged file off as an empty macro.
bool ReadMacroBlock(const QString& path, MacroEntry (&entries)[kMacroEntries])
{
    if (CIniFile(path).GetStruct(QStringLiteral("Setting"), QStringLiteral("MacroSetting_0"), entries,
                                 sizeof entries))
        return true;
    Fail(QStringLiteral(
             "%1 has no valid MacroSetting_0 block in [Setting] (missing, wrong length or bad checksum)")
             .arg(path));
    return false;
}

// The macro file a command names, with its entries; nothing (after a message)
// when it is missing or its block is damaged.
std::optional<QString> ReadMacroFile(const Invocation& call, MacroEntry (&entries)[kMacroEntries])
{
    std::optional<QString> path = SourceFile(call, NamedFile::Macro);
    if (!path || !ReadMacroBlock(*path, entries))
        return std::nullopt;
    return path;
}

} // namespace

int MacroShow(const Invocation& call)
{
    MacroBuffer buffer{};
    if (!ReadMacroFile(call, buffer.entries))
        return kExitFailed;
    // The rows the editor opens with, so a pause or event it would drop is
    // not shown here either.
    MacroRows rows(buffer);
    rows.BuildRows();
    QString text;
    for (const MacroRow& row : rows.rows()) {
        text += KeyLabel(row.event.code) +
                (row.arrow == RowArrow::Press ? QStringLiteral("\tpress") : QStringLiteral("\trelease"));
        if (row.hasDelay())
            text += u'\t' + QString::number(DelayMilliseconds(row.delay.param));
        text += u'\n';
    }
    PrintOut(text);
    return kExitOk;
}

int MacroCompile(const Invocation& call)
{
    // Read only to refuse a damaged file; the compile reads the file itself.
    MacroEntry entries[kMacroEntries] = {};
    const std::optional<QString> path = ReadMacroFile(call, entries);
    if (!path)
        return kExitFailed;

    ButtonAssignment button;
    std::memset(&button, 0, sizeof button);
    bool pauseCut = false;
    const int bytes = CompileMacroIntoButton(button, *path, &pauseCut);
    if (bytes < 0)
        return Fail(QStringLiteral("%1 could not be compiled").arg(*path));
    if (pauseCut)
        Fail(QStringLiteral("note: a pause was shortened: the events have no room left for all of it"));
    // What the program stores with a macro button: the byte count of its
    // compiled events.
    button.KeyNumber = static_cast<std::uint8_t>(bytes & 0xFF);
    const QByteArray sequence =
        QByteArray(reinterpret_cast<const char*>(button.KeySequence), sizeof button.KeySequence)
            .toHex()
            .toUpper();
    PrintOut(QStringLiteral("KeyNumber=%1\nRepeatType=%2\nButtonID=%3\nKeySequence=%4\n")
                 .arg(QString::number(button.KeyNumber), QString::number(button.RepeatType),
                      QString::number(button.ButtonID), QString::fromLatin1(sequence)));
    return kExitOk;
}

int KeyLookup(const Invocation& call)
{
    const auto key = static_cast<std::uint8_t>(ParseNumber(call.args[0], 0, 255, QStringLiteral("NUMBER")));
    const std::uint8_t vk = KeyNumberToVk(key);
    const QString name = KeyNameOf(key);
    const std::optional<std::uint8_t> hid = vk != 0 ? VkToHidUsage(vk) : std::nullopt;
    PrintOut(QStringLiteral("name=%1\nkey=%2\nvk=%3\nhid=%4\n")
                 .arg(name.isEmpty() ? QStringLiteral("none") : name, HexByte(key),
                      vk != 0 ? HexByte(vk) : QStringLiteral("none"),
                      hid ? HexByte(*hid) : QStringLiteral("none")));
    return kExitOk;
}

int VkLookup(const Invocation& call)
{
    const auto vk = static_cast<std::uint8_t>(ParseNumber(call.args[0], 0, 255, QStringLiteral("CODE")));
    // Code 0 is how the key table marks keys without a code, not a code of
    // its own, so it names no key.
    const std::uint8_t key = vk != 0 ? VkToKeyNumber(vk) : 0;
    const QString name = key != 0 ? KeyNameOf(key) : QString();
    const std::optional<std::uint8_t> hid = VkToHidUsage(vk);
    PrintOut(QStringLiteral("name=%1\nkey=%2\nvk=%3\nhid=%4\n")
                 .arg(name.isEmpty() ? QStringLiteral("none") : name,
                      key != 0 ? HexByte(key) : QStringLiteral("none"), HexByte(vk),
                      hid ? HexByte(*hid) : QStringLiteral("none")));
    return kExitOk;
}

namespace {

// macro_manage.ini, refused with a message when it is not there: an empty
// answer would look like a data folder without macros.
bool CheckMacroManage(const DataFolder& folder)
{
    return CheckFileReadable(folder.macroManagePath());
}

// The position of `name` in the list; a message when it is not listed.
std::optional<int> ListedMacro(const MacroNameList& names, const QString& name)
{
    if (!IsSafeFileName(name)) {
        CheckSafeName(name, NamedFile::Macro);
        return std::nullopt;
    }
    const int index = int(names.indexOf(name));
    if (index < 0) {
        Fail(QStringLiteral("there is no macro '%1' (see 'q5ctl macro list')").arg(name));
        return std::nullopt;
    }
    return index;
}

// The message for what the list operation refused; 0 when it was done.
int MacroRefused(MacroListResult result, const DataFolder& folder, const QString& name)
{
    switch (result) {
    case MacroListResult::Done:
        return kExitOk;
    case MacroListResult::Unchanged:
        return Fail(QStringLiteral("nothing to do: the macro is called '%1' already").arg(name));
    case MacroListResult::NameListed:
        return Fail(QStringLiteral("there is a macro '%1' already; nothing changed").arg(name));
    case MacroListResult::BadName:
        CheckSafeName(name, NamedFile::Macro);
        return kExitFailed;
    case MacroListResult::FileExists:
        return Fail(
            QStringLiteral("%1 exists already though no macro of that name is listed; nothing changed")
                .arg(*folder.macroPath(name)));
    case MacroListResult::SourceUnusable:
    case MacroListResult::NotWritten:
        return Fail(QStringLiteral("%1 or a file of %2 could not be written; nothing changed")
                        .arg(folder.macroManagePath(), folder.macrosDir()));
    case MacroListResult::FileLeftBehind:
        return kExitOk; // told by the caller, after what was done
    }
    return kExitFailed;
}

// What happened to the buttons that carried the macro, and the profiles
// that could not take the change.
QString ButtonsTold(const StoredMacroUsers& users, const QString& what)
{
    QString text;
    if (users.buttons > 0)
        text =
            QStringLiteral("; %1 button(s) %2; the mouse takes them at 'q5ctl profile use' or the next Apply")
                .arg(users.buttons)
                .arg(what);
    return text;
}

int ProfilesNotWritten(const StoredMacroUsers& users)
{
    if (users.notWritten.isEmpty())
        return kExitOk;
    return Fail(
        QStringLiteral("these profiles could not be written and keep the old macro on their buttons: %1")
            .arg(users.notWritten.join(QStringLiteral(", "))));
}

} // namespace

int MacroList(const Invocation& call)
{
    if (!CheckMacroManage(call.folder))
        return kExitFailed;
    MacroNameList names;
    LoadMacroNames(names, call.folder);
    QString text;
    for (const QString& name : names)
        text += name + u'\n';
    PrintOut(text);
    return kExitOk;
}

int MacroRename(const Invocation& call)
{
    const QString& from = call.args[0];
    const QString& to = call.args[1];
    if (!CheckSafeName(to, NamedFile::Macro) || !CheckMacroManage(call.folder) || !CheckProgramClosed())
        return kExitFailed;
    MacroNameList names;
    LoadMacroNames(names, call.folder);
    const std::optional<int> index = ListedMacro(names, from);
    if (!index)
        return kExitFailed;
    const MacroListResult result = RenameMacro(names, call.folder, *index, to);
    if (const int status = MacroRefused(result, call.folder, to))
        return status;
    // As the settings panel does: the buttons that carry the macro take its
    // new name, in every profile.
    const StoredMacroUsers users = UpdateStoredMacroUsers(call.folder, from, to, QString());
    PrintOut(QStringLiteral("renamed macro '%1' to '%2'%3\n")
                 .arg(from, to, ButtonsTold(users, QStringLiteral("now carry the new name"))));
    return ProfilesNotWritten(users);
}

int MacroDelete(const Invocation& call)
{
    const QString& name = call.args[0];
    if (!CheckMacroManage(call.folder))
        return kExitFailed;
    MacroNameList names;
    LoadMacroNames(names, call.folder);
    const std::optional<int> index = ListedMacro(names, name);
    if (!index || !CheckProgramClosed())
        return kExitFailed;
    // Buttons that use the macro would go on sending events nobody can see or
    // edit any more: as in the settings panel, that takes a second yes.
    const int users = CountStoredMacroUsers(call.folder, name, QString()).buttons;
    if (users > 0 && !call.force)
        return Fail(QStringLiteral("macro '%1' is used by %2 button(s); --force deletes it and puts those "
                                   "buttons back to their factory functions; nothing changed")
                        .arg(name)
                        .arg(users));
    const MacroListResult result = DeleteMacro(names, call.folder, *index);
    if (const int status = MacroRefused(result, call.folder, name))
        return status;
    StoredMacroUsers reset;
    if (users > 0)
        reset = UpdateStoredMacroUsers(call.folder, name, QString(), QString());
    PrintOut(QStringLiteral("deleted macro '%1'%2\n")
                 .arg(name, ButtonsTold(reset, QStringLiteral("went back to their factory functions"))));
    if (result == MacroListResult::FileLeftBehind)
        Fail(QStringLiteral("note: its file %1 could not be removed").arg(*call.folder.macroPath(name)));
    return ProfilesNotWritten(reset);
}

} // namespace q5::cli
