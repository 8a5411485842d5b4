#include "initramfs.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace q5k {

QString Initramfs::Clean(const QString& path)
{
    QString clean = path;
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    return clean;
}

void Initramfs::AddParents(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return;
    const QString parent = path.left(slash);
    if (m_entries.count(parent))
        return;
    AddParents(parent);
    m_entries[parent] = {S_IFDIR | 0755, {}};
}

void Initramfs::AddFile(const QString& guestPath, const QByteArray& contents, int mode)
{
    const QString path = Clean(guestPath);
    AddParents(path);
    m_entries[path] = {S_IFREG | mode, contents};
}

bool Initramfs::CopyFile(const QString& hostPath, const QString& guestPath, int mode)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    AddFile(guestPath, file.readAll(), mode);
    return true;
}

void Initramfs::AddFolder(const QString& guestPath, int mode)
{
    const QString path = Clean(guestPath);
    AddParents(path);
    m_entries[path] = {S_IFDIR | mode, {}};
}

void Initramfs::AddSymlink(const QString& guestPath, const QString& target)
{
    const QString path = Clean(guestPath);
    AddParents(path);
    m_entries[path] = {S_IFLNK | 0777, target.toUtf8()};
}

bool Initramfs::CopyProgram(const QString& hostPath, const QString& guestPath, QString& error)
{
    // The guest's root is a RAM disk: a debug build's symbols would only take
    // room there.
    QTemporaryDir work;
    const QString stripped = work.filePath(QStringLiteral("program"));
    QProcess strip;
    strip.start(QStringLiteral("objcopy"), {QStringLiteral("--strip-debug"), hostPath, stripped});
    if (!strip.waitForFinished(30000) || strip.exitStatus() != QProcess::NormalExit ||
        strip.exitCode() != 0 || !CopyFile(stripped, guestPath, 0755)) {
        error = QStringLiteral("objcopy could not strip ") + hostPath;
        return false;
    }
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {hostPath});
    if (!ldd.waitForFinished(30000)) {
        error = QStringLiteral("ldd did not run on ") + hostPath;
        return false;
    }
    // "libX.so.6 => /lib/.../libX.so.6 (0x...)" and "/lib64/ld-linux-x86-64.so.2 (0x...)";
    // a static program has neither.
    static const QRegularExpression kLine(QStringLiteral(R"(^\s*(?:(\S+) => )?(\S*)\s+\(0x)"));
    const QStringList lines = QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const auto match = kLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString library = match.captured(2);
        if (match.captured(1).isEmpty() && !library.startsWith(QLatin1Char('/')))
            continue; // the kernel's vDSO
        if (!library.startsWith(QLatin1Char('/'))) {
            error = hostPath + QStringLiteral(" needs ") + match.captured(1) + QStringLiteral(", not found");
            return false;
        }
        if (!Contains(library) && !CopyFile(library, library, 0755)) {
            error = library + QStringLiteral(" cannot be read");
            return false;
        }
    }
    return true;
}

namespace {

void AppendHeader(QByteArray& out, int inode, int mode, qint64 size, const QByteArray& name)
{
    // magic, ino, mode, uid, gid, nlink, mtime, filesize, devmajor, devminor,
    // rdevmajor, rdevminor, namesize, check
    const qint64 fields[] = {inode, mode, 0, 0, 1, 0, size, 0, 0, 0, 0, name.size() + 1, 0};
    out += "070701";
    for (qint64 field : fields)
        out += QByteArray::number(field, 16).rightJustified(8, '0');
    out += name;
    out += '\0';
    while (out.size() % 4)
        out += '\0';
}

} // namespace

bool Initramfs::Write(const QString& path) const
{
    QByteArray out;
    int inode = 1;
    for (const auto& [name, entry] : m_entries) {
        AppendHeader(out, inode++, entry.mode, entry.data.size(), name.toUtf8());
        out += entry.data;
        while (out.size() % 4)
            out += '\0';
    }
    AppendHeader(out, 0, 0, 0, "TRAILER!!!");
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

} // namespace q5k
