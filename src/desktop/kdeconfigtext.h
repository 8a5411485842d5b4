#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace q5::platform {

// One value of a KDE configuration file: `key=value` in `[group]`.
struct KdeConfigValue
{
    QString group;
    QString key;
    QString value;
};

struct KdeConfigEdit
{
    QByteArray text;
    // "group/key" of the values the file marks immutable ([$i]) and which
    // therefore stay as they are.
    QStringList locked;
};

// Sets `values` in the text of a KDE configuration file (kdeglobals,
// kcminputrc) and keeps every other line byte for byte: comments, blank
// lines, nested groups ("[Libinput][1][2][name]"), localised keys
// ("Name[de]") and the order of everything. A key is changed where the
// group holds it, or added at the end of the group's last block; a missing
// group is added at the end of the file. Our Windows-rules INI code would
// rewrite such files in its own way, so this edits them line by line.
KdeConfigEdit SetKdeConfigValues(const QByteArray& text, const std::vector<KdeConfigValue>& values);

} // namespace q5::platform
