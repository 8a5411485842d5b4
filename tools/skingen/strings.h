#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// The string table: every caption and message the windows read from
// skins/string.ini, in English.

namespace skingen {

struct StringSection
{
    QString name;
    std::vector<std::pair<int, QString>> entries;
};

const std::vector<StringSection>& StringTable();

// The text of a key; empty when the table has none.
QString StringText(const QString& section, int key);

// string.ini as written into the skin folder.
QByteArray StringIni();

} // namespace skingen
