#include "public/datafiles.h"

#include "public/datafolder.h"
#include "public/inifile.h"

#include <algorithm>

namespace q5::datafiles {

std::optional<int> ReadCount(const IniDocument& doc, const NameList& list)
{
    if (!doc.HasKey(list.countSection, kValueKey))
        return std::nullopt;
    return doc.GetInt(list.countSection, kValueKey, -1);
}

QStringList ReadNames(const IniDocument& doc, const NameList& list)
{
    const int count = std::min(ReadCount(doc, list).value_or(-1), kMaxListedNames);
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(doc.GetString(list.listSection, ListKey(i), QString()));
    return names;
}

bool WriteNames(IniDocument& doc, const NameList& list, const QStringList& names)
{
    if (!doc.WriteInt(list.countSection, kValueKey, int(names.size())))
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!doc.WriteString(list.listSection, ListKey(int(i + 1)), names[i]))
            return false;
    }
    return true;
}

QString ReadCurrentProfile(const IniDocument& doc)
{
    return doc.GetString(kCurrentProfile, kValueKey, QString());
}

bool WriteCurrentProfile(const DataFolder& folder, const QString& name)
{
    return CIniFile(folder.profileManagePath()).WriteString(kCurrentProfile, kValueKey, name);
}

int ReadPlugState(const IniDocument& doc)
{
    return doc.GetInt(kMousePlugIn, kValueKey, -1);
}

bool WritePlugState(const DataFolder& folder, std::optional<int> state)
{
    CIniFile file(folder.profileManagePath());
    return state ? file.WriteInt(kMousePlugIn, kValueKey, *state)
                 : file.WriteString(kMousePlugIn, kValueKey, QString());
}

} // namespace q5::datafiles
