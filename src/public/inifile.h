#pragma once

#include "public/inidocument.h"

#include <QString>

#include <functional>
#include <memory>

namespace q5 {

// The only way the program reads and writes its files. Bound to one path; the
// file need not exist.
//
// Reads parse the file once and reuse the parse while the file on disk is
// unchanged. Each write (or each Edit batch) takes an advisory lock on the
// file's folder, reads the current file, changes it and replaces it
// atomically, so a crash never leaves a half-written file and two programs
// writing the same file do not lose each other's keys. Every write is on disk
// when the call returns.
class CIniFile
{
public:
    explicit CIniFile(QString path);
    ~CIniFile();
    CIniFile(CIniFile&&) noexcept;
    CIniFile& operator=(CIniFile&&) noexcept;

    const QString& path() const { return m_path; }

    QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
    int GetInt(const QString& section, const QString& key, int def) const;
    bool GetStruct(const QString& section, const QString& key, void* dst, std::size_t size) const;

    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    bool WriteStruct(const QString& section, const QString& key, const void* data, std::size_t size);

    // Applies several writes in one locked read-modify-write and one atomic
    // replace. `edit` returns false to abandon the change; the result is false
    // then, or when the file could not be read or replaced.
    bool Edit(const std::function<bool(IniDocument&)>& edit);

    // The file as it is on disk now (an empty document when it is missing or
    // unreadable). The reference stays valid until the next call on this
    // object.
    const IniDocument& Snapshot() const;

private:
    struct Cache;
    QString m_path;
    std::unique_ptr<Cache> m_cache;
};

} // namespace q5
