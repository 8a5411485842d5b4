#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "public/settingsrecord.h"

namespace q5::test {

// A temporary data folder with its Profiles/ and Macros/ sub-folders.
class TempDataFolder
{
public:
    TempDataFolder();
    QString root() const { return m_dir.path() + QStringLiteral("/"); }
    QString file(const QString& relative) const { return root() + relative; }

private:
    QTemporaryDir m_dir;
};

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// A record with every field set to a distinct, valid, non-default value.
SettingsRecord FullRecord();

} // namespace q5::test
