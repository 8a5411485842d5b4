#include "macros/macrolist.h"

#include "public/datafolder.h"

#include <QDir>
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

MacroListResult WriteNames(const MacroNameList& names, const DataFolder& folder)
{
    if (SaveMacroNames(names, folder))
        return MacroListResult::Done;
    qCWarning(lcMacroList) << "the macro list could not be written to" << folder.macroManagePath();
    return MacroListResult::WriteFailed;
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
    const std::optional<QString> target = folder.macroPath(newName);
    if (!target)
        return MacroListResult::BadName;
    const std::optional<QString> source = folder.macroPath(oldName);
    // QFile::copy never overwrites: a file of the new name that the list does
    // not know is left alone, and so is the macro.
    if (!source || !QFile::copy(*source, *target)) {
        qCWarning(lcMacroList) << "rename of" << oldName << "to" << newName
                               << ": the file could not be copied";
        return MacroListResult::CopyFailed;
    }
    names[index] = newName;
    QFile::remove(*source);
    return WriteNames(names, folder);
}

MacroListResult DeleteMacro(MacroNameList& names, const DataFolder& folder, int index)
{
    if (!ValidIndex(names, index))
        return MacroListResult::Unchanged;
    if (const std::optional<QString> path = folder.macroPath(names[index]))
        QFile::remove(*path);
    names.removeAt(index);
    return WriteNames(names, folder);
}

MacroListResult ImportMacro(MacroNameList& names, const DataFolder& folder, const QString& path)
{
    const QFileInfo source(path);
    const QString title = source.completeBaseName();
    if (names.contains(title))
        return MacroListResult::NameListed;
    const std::optional<QString> target = folder.macroPath(title);
    if (!target)
        return MacroListResult::BadName;
    MakePrivateFolder(folder.macrosDir());
    // A file of that name already in the macros folder is kept; the title is
    // listed either way. Only a copy that left no file behind fails.
    if (!QFile::copy(path, *target) && !QFileInfo::exists(*target)) {
        qCWarning(lcMacroList) << "import of" << path << ": it could not be copied to" << *target;
        return MacroListResult::CopyFailed;
    }
    names.append(title);
    return WriteNames(names, folder);
}

} // namespace q5
