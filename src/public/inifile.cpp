#include "public/inifile.h"

#include "public/atomicfile.h"

#include <QFile>

#include <sys/stat.h>

namespace q5 {

// The parse of the file as it was when last read, with what identifies that
// version on disk. A writer always replaces the file by rename, so a new
// inode or a changed size or time means a new version.
struct CIniFile::Cache
{
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime
    {
    };
    IniDocument doc;
};

namespace {

bool SameVersion(const struct stat& st, const dev_t dev, const ino_t ino, const off_t size,
                 const struct timespec& mtime)
{
    return st.st_dev == dev && st.st_ino == ino && st.st_size == size && st.st_mtim.tv_sec == mtime.tv_sec &&
           st.st_mtim.tv_nsec == mtime.tv_nsec;
}

} // namespace

CIniFile::CIniFile(QString path) : m_path(std::move(path)), m_cache(std::make_unique<Cache>()) {}
CIniFile::~CIniFile() = default;
CIniFile::CIniFile(CIniFile&&) noexcept = default;
CIniFile& CIniFile::operator=(CIniFile&&) noexcept = default;

const IniDocument& CIniFile::Snapshot() const
{
    Cache& c = *m_cache;
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(m_path);
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        c = Cache{};
        return c.doc;
    }
    if (c.valid && SameVersion(st, c.dev, c.ino, c.size, c.mtime))
        return c.doc;
    c = Cache{};
    // A file too large to be ours reads as empty; the refusal is remembered
    // for this version of it, so it is logged once, not on every read.
    auto bytes = ReadWholeFile(m_path);
    if (bytes)
        c.doc = IniDocument::Parse(*bytes);
    else if (st.st_size <= kMaxDataFileSize)
        return c.doc;
    c.valid = true;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.size = st.st_size;
    c.mtime = st.st_mtim;
    return c.doc;
}

QString CIniFile::GetString(const QString& section, const QString& key, const QString& def) const
{
    return Snapshot().GetString(section, key, def);
}

int CIniFile::GetInt(const QString& section, const QString& key, int def) const
{
    return Snapshot().GetInt(section, key, def);
}

bool CIniFile::GetStruct(const QString& section, const QString& key, void* dst, std::size_t size) const
{
    return Snapshot().GetStruct(section, key, dst, size);
}

bool CIniFile::Edit(const std::function<bool(IniDocument&)>& edit)
{
    bool applied = false;
    bool ok = UpdateFileAtomically(m_path, [&](const QByteArray& current) -> std::optional<QByteArray> {
        IniDocument doc = IniDocument::Parse(current);
        if (!edit(doc))
            return std::nullopt;
        applied = true;
        return doc.Serialize();
    });
    // The next read parses the new file; the cache only ever holds what a
    // stat can vouch for.
    m_cache->valid = false;
    return ok && applied;
}

bool CIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return Edit([&](IniDocument& doc) { return doc.WriteString(section, key, value); });
}

bool CIniFile::WriteInt(const QString& section, const QString& key, int value)
{
    return Edit([&](IniDocument& doc) { return doc.WriteInt(section, key, value); });
}

bool CIniFile::WriteStruct(const QString& section, const QString& key, const void* data, std::size_t size)
{
    return Edit([&](IniDocument& doc) { return doc.WriteStruct(section, key, data, size); });
}

} // namespace q5
