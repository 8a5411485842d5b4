#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

namespace q5 {

// The program's own files are a few dozen kilobytes. A file beyond this size
// is taken as damaged and neither read nor rewritten, so a stray huge file
// cannot exhaust memory or stall a reader that has a deadline.
constexpr qint64 kMaxDataFileSize = 16 * 1024 * 1024;

// Reads a whole file. Empty optional when it cannot be read, is not a regular
// file or is larger than kMaxDataFileSize (the last two with a log line that
// names it); `missing` tells whether it simply does not exist.
std::optional<QByteArray> ReadWholeFile(const QString& path, bool* missing = nullptr);

// Runs `update` on the current content of `path` (empty when the file is
// missing) while holding an exclusive advisory lock on the file's folder, and
// replaces the file with the result: a temporary file in the same folder,
// flushed, then renamed over the old one, and the folder flushed. The update
// returns the new content, or nothing to leave the file as it is. A new file
// is readable by its owner only; a replaced file keeps its permissions.
//
// Something at `path` that is not a regular file (a FIFO, a device, a folder)
// or a file larger than kMaxDataFileSize is refused with a log line, before
// anything blocks on it: the folder lock is held meanwhile, and every other
// writer in the folder would wait too.
//
// Everything that rewrites files in the data folder, in this program or in
// the device host, takes the same folder lock (flock on the folder), so two
// read-modify-writes of one file never interleave.
bool UpdateFileAtomically(const QString& path,
                          const std::function<std::optional<QByteArray>(const QByteArray& current)>& update);

enum class CopyResult
{
    Copied,
    TargetExists, // left as it was
    SourceMissing,
    SourceUnusable, // unreadable, not a regular file, or too large
    NotWritten,
};

// Copies a file chosen by the user into the data folder, never over an
// existing file: read like a data file (regular files only, at most
// kMaxDataFileSize, never waiting on a FIFO) and written like one
// (atomically, owner-only), so the copy never stalls the program and never
// keeps the source's permissions. The target's folder is made if missing.
CopyResult CopyIntoDataFolder(const QString& from, const QString& to);

} // namespace q5
