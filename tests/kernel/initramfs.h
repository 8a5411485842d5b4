#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace q5k {

// The guest's root file system, written as the "newc" cpio archive the kernel
// unpacks into its rootfs. Folders on the way to a file are added by
// themselves; everything belongs to root.
class Initramfs
{
public:
    void AddFile(const QString& guestPath, const QByteArray& contents, int mode = 0644);
    // A file of this machine; false when it cannot be read.
    bool CopyFile(const QString& hostPath, const QString& guestPath, int mode);
    // A program and the shared libraries `ldd` says it loads, with the
    // loader, at the paths the program looks for them. False with `error`
    // when one cannot be found.
    bool CopyProgram(const QString& hostPath, const QString& guestPath, QString& error);
    void AddFolder(const QString& guestPath, int mode = 0755);
    void AddSymlink(const QString& guestPath, const QString& target);

    bool Contains(const QString& guestPath) const { return m_entries.count(Clean(guestPath)) != 0; }
    bool Write(const QString& path) const;

private:
    struct Entry
    {
        int mode;
        QByteArray data;
    };
    static QString Clean(const QString& path);
    void AddParents(const QString& path);

    std::map<QString, Entry> m_entries;
};

} // namespace q5k
