#include "macros/macromodel.h"

#include "macros/keytables.h"
#include "public/datafiles.h"
#include "public/datafolder.h"
#include "public/inifile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace q5 {
namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kBlockKey = QStringLiteral("MacroSetting_0");

// entryCount comes from the editor and from files; never let it index past
// the entries.
int UsedEntries(const MacroBuffer& buffer)
{
    return std::clamp(buffer.entryCount, 0, kMacroEntries);
}

bool IsMouseButton(std::uint8_t code)
{
    return code == kKeyMouseLeft || code == kKeyMouseRight || code == kKeyMouseMiddle;
}

} // namespace

void ClearMacroBuffer(MacroBuffer& buffer)
{
    std::memset(buffer.entries, 0, sizeof buffer.entries);
    buffer.entryCount = 0;
}

int CountMacroEvents(const MacroBuffer& buffer)
{
    const int used = UsedEntries(buffer);
    int events = 0;
    for (int i = 0; i < used; ++i) {
        if (buffer.entries[i].code != kKeyDelay)
            ++events;
    }
    return events;
}

int MacroBalance(const MacroBuffer& buffer)
{
    const int used = UsedEntries(buffer);
    int balance = 0;
    for (int i = 0; i < used; ++i) {
        const MacroEntry& entry = buffer.entries[i];
        if (entry.code == kKeyDelay)
            continue;
        if (entry.param == 1)
            ++balance;
        else if (entry.param == 0 && entry.code != 0)
            --balance;
    }
    return balance;
}

int DelayMilliseconds(std::uint8_t param)
{
    return param == 0 ? 25 : param * 50;
}

int RecoverEntryCount(const MacroBuffer& buffer)
{
    int count = 0;
    for (const MacroEntry& entry : buffer.entries) {
        if (entry.code == 0)
            break;
        if (IsMouseButton(entry.code) && entry.param > 1)
            continue;
        ++count;
    }
    return count;
}

void LoadMacroNames(MacroNameList& names, const DataFolder& folder)
{
    // A hand-edited file may claim any count: names missing up to it read
    // as empty.
    names = datafiles::ReadNames(CIniFile(folder.macroManagePath()).Snapshot(), datafiles::kMacros);
}

bool SaveMacroNames(const MacroNameList& names, const DataFolder& folder)
{
    CIniFile file(folder.macroManagePath());
    // All or nothing: a name the file cannot hold abandons the whole batch, so
    // the file never pairs the new count with a stale name under some key.
    return file.Edit(
        [&names](IniDocument& doc) { return datafiles::WriteNames(doc, datafiles::kMacros, names); });
}

MacroSaveResult SaveMacroFile(MacroNameList& names, const MacroBuffer& buffer, MacroProperties& properties,
                              const DataFolder& folder, const QString& name, bool isNewMacro,
                              const QString& repeatText)
{
    const std::optional<QString> path = folder.macroPath(name);
    if (!path)
        return MacroSaveResult::BadName;

    const qsizetype listed = names.count(name);
    if (listed > 1 || (listed == 1 && isNewMacro))
        return MacroSaveResult::NameTaken;
    if (listed == 0 && !IsStorableName(name))
        return MacroSaveResult::BadName;

    const int repeatTime = LeadingDigitsValue(repeatText);
    const int repeatType = properties.RepeatType;

    // The folder is made on the first run, but a user may have removed it since.
    MakePrivateFolder(folder.macrosDir());

    CIniFile file(*path);
    const bool written = file.Edit([&](IniDocument& doc) {
        return doc.WriteString(kSetting, QStringLiteral("MacroFilePath"), *path) &&
               doc.WriteInt(kSetting, QStringLiteral("RepeatType"), repeatType) &&
               doc.WriteInt(kSetting, QStringLiteral("RepeatTime"), repeatTime) &&
               doc.WriteInt(kSetting, QStringLiteral("Count"), buffer.entryCount) &&
               doc.WriteStruct(kSetting, kBlockKey, buffer.entries, sizeof buffer.entries);
    });
    if (!written)
        return MacroSaveResult::WriteFailed;

    // Listed only once its file exists, so the list never names a macro that
    // was never written.
    if (listed == 0)
        names.append(name);
    properties.RepeatTime = repeatTime;
    return MacroSaveResult::Saved;
}

bool LoadMacroBlock(MacroBuffer& buffer, const DataFolder& folder, const QString& name)
{
    // A block that cannot be read opens as an empty macro rather than showing
    // whatever the editor held last.
    MacroEntry entries[kMacroEntries];
    const std::optional<QString> path = folder.macroPath(name);
    if (!path || !CIniFile(*path).GetStruct(kSetting, kBlockKey, entries, sizeof entries)) {
        ClearMacroBuffer(buffer);
        return false;
    }
    std::memcpy(buffer.entries, entries, sizeof entries);
    buffer.entryCount = RecoverEntryCount(buffer);
    return true;
}

int LeadingDigitsValue(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        const int digit = c.unicode() - u'0';
        if (value > (INT_MAX - digit) / 10)
            return INT_MAX;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace q5
