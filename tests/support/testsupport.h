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

// Makes a folder read-only for everyone, root included, until the object
// ends: a read-only bind mount of the folder on itself. As root a folder's
// mode stops no write. active() is false where the machine allows no mounts;
// a test then skips.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool active() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// A record with every field set to a distinct, valid, non-default value.
SettingsRecord FullRecord();

// Lets this process map at most `bytes` more memory than it has mapped now;
// beyond that, allocations fail. Ends the process when the limit cannot be
// set. For memory bounds checked in a child process (a death test),
// independent of timing.
void LimitAddressSpaceGrowth(qint64 bytes);

} // namespace q5::test
