#include "cli/cli.h"

#include "macros/keytables.h"
#include "macros/macrocompile.h"
#include "macros/macromodel.h"
#include "public/inifile.h"
#include "public/settingsrecord.h"

#include <QList>

#include <cstring>

namespace q5::cli {
namespace {

// One line of `macro show`: a key event as the macro editor lists it.
struct EventRow
{
    QString name;
    bool press;
    QList<int> pauses; // more than one only in a hand-made file
};

bool IsMouseButton(std::uint8_t code)
{
    return code == kKeyMouseLeft || code == kKeyMouseRight || code == kKeyMouseMiddle;
}

QString KeyLabel(std::uint8_t keyNumber)
{
    const QString name = KeyNameOf(keyNumber);
    // The editor would show an empty row; the number says more.
    return name.isEmpty() ? HexByte(keyNumber) : name;
}

QList<EventRow> EventRows(const MacroEntry (&entries)[kMacroEntries])
{
    QList<EventRow> rows;
    for (const MacroEntry& entry : entries) {
        if (entry.code == 0)
            break;
        if (entry.code == kKeyDelay) {
            // A pause before the first event has no row to belong to; the
            // compiled button drops it as well.
            if (!rows.isEmpty())
                rows.back().pauses.append(DelayMilliseconds(entry.param));
        } else if (IsMouseButton(entry.code)) {
            if (entry.param <= 1)
                rows.append({KeyLabel(entry.code), entry.param == 1, {}});
        } else {
            rows.append({KeyLabel(entry.code), (entry.param & 1) != 0, {}});
        }
    }
    return rows;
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
    MacroEntry entries[kMacroEntries] = {};
    if (!ReadMacroFile(call, entries))
        return kExitFailed;
    QString text;
    for (const EventRow& row : EventRows(entries)) {
        text += row.name + (row.press ? QStringLiteral("\tpress") : QStringLiteral("\trelease"));
        for (const int ms : row.pauses)
            text += u'\t' + QString::number(ms);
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

} // namespace q5::cli
