#include "macros/macrolist.h"

#include "public/atomicfile.h"
#include "public/datafolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMacroList, "q5.macrolist", QtWarningMsg)

namespace q5 {

namespace {

bool ValidIndex(const MacroNameList& names, int index)
{
    return index >= 0 && index < names.size();
}

bool WriteNames(const MacroNameList& names, const DataFolder& folder)
{
    if (SaveMacroNames(names, folder))
        return true;
    qCWarning(lcMacroList) << "the macro list could not be written to" << folder.macroManagePath();
    return false;
}

// A file that is there and cannot be removed; a missing one is gone already.
bool RemoveFile(const QString& path)
{
    if (QFile::remove(path) || !QFileInfo::exists(path))
        return true;
    qCWarning(lcMacroList) << "cannot remove" << path;
    return false;
}

} // namespace

MacroListResult RenameMacro(MacroNameList& names, const DataFolder& folder, int index, const QString& newName)
{
    if (!ValidIndex(names, index))
        return MacroListResult::Unchanged;
    const QString oldName = names[index];
    if (newName == oldName)
        return MacroListResult::Unchanged;
    if (names.contains(newName))
        return MacroListResult::NameListed;
    if (!IsStorableName(newName))
        return MacroListResult::BadName;
    const QString target = *folder.macroPath(newName);
    const std::optional<QString> source = folder.macroPath(oldName);

    // The new file first, then the list, then the old file goes: whatever
    // fails on the way, the list names a file that holds the macro.
    const CopyResult copy = source ? CopyIntoDataFolder(*source, target) : CopyResult::SourceMissing;
    switch (copy) {
    case CopyResult::Copied:
    case CopyResult::SourceMissing: // nothing to carry over: only the name changes
        break;
    case CopyResult::TargetExists:
        // A file of that name that the list does not know is not ours to
        // overwrite, and the name is as good as taken.
        qCWarning(lcMacroList) << "rename of" << oldName << "to" << newName
                               << ": an unlisted file of that name exists";
        return MacroListResult::FileExists;
    case CopyResult::SourceUnusable:
    case CopyResult::NotWritten:
        return MacroListResult::NotWritten;
    }
    names[index] = newName;
    if (!WriteNames(names, folder)) {
        names[index] = oldName;
        if (copy == CopyResult::Copied)
            RemoveFile(target);
        return MacroListResult::NotWritten;
    }
    if (copy == CopyResult::Copied && !RemoveFile(*source)) {
        // Renamed and listed; only a stale copy under the old name is left.
        return MacroListResult::FileLeftBehind;
    }
    return MacroListResult::Done;
}

MacroListResult DeleteMacro(MacroNameList& names, const DataFolder& folder, int index)
{
    if (!ValidIndex(names, index))
        return MacroListResult::Unchanged;
    const QString name = names[index];
    names.removeAt(index);
    if (!WriteNames(names, folder)) {
        names.insert(index, name);
        return MacroListResult::NotWritten;
    }
    const std::optional<QString> path = folder.macroPath(name);
    if (path && !RemoveFile(*path)) {
        // The file stays, so the macro stays listed too.
        names.insert(index, name);
        if (!WriteNames(names, folder)) {
            names.removeAt(index);
            return MacroListResult::FileLeftBehind;
        }
        return MacroListResult::NotWritten;
    }
    return MacroListResult::Done;
}

MacroListResult ImportMacro(MacroNameList& names, const DataFolder& folder, const QString& path)
{
    const QString title = QFileInfo(path).completeBaseName();
    if (names.contains(title))
        return MacroListResult::NameListed;
    if (!IsStorableName(title))
        return MacroListResult::BadName;
    const QString target = *folder.macroPath(title);
    // A file of that name already in the macros folder is kept; the title is
    // listed either way.
    const CopyResult copy = CopyIntoDataFolder(path, target);
    switch (copy) {
    case CopyResult::Copied:
        break;
    case CopyResult::TargetExists:
        qCInfo(lcMacroList) << "import of" << path << "keeps the existing file" << target;
        break;
    case CopyResult::SourceMissing:
    case CopyResult::SourceUnusable:
        return MacroListResult::SourceUnusable;
    case CopyResult::NotWritten:
        return MacroListResult::NotWritten;
    }
    names.append(title);
    if (!WriteNames(names, folder)) {
        names.removeLast();
        // Left behind, the copy would be taken over silently by the next try.
        if (copy == CopyResult::Copied)
            RemoveFile(target);
        return MacroListResult::NotWritten;
    }
    return MacroListResult::Done;
}

} // namespace q5
