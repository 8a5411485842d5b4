#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace q5 {

// Reads a whole file. Empty optional when it cannot be read; `missing` tells
// whether it simply does not exist.
std::optional<QByteArray> ReadWholeFile(const QString& path, bool* missing = nullptr);

// Runs `update` on the current content of `path` (empty when the file is
// missing) while holding an exclusive advisory lock on the file's folder, and
// replaces the file with the result: a temporary file in the same folder,
// flushed, then renamed over the old one, and the folder flushed. The update
// returns the new content, or nothing to leave the file as it is.
//
// Everything that rewrites files in the data folder, in this program or in
// the device host, takes the same folder lock (flock on the folder), so two
// read-modify-writes of one file never interleave.
bool UpdateFileAtomically(const QString& path,
                          const std::function<std::optional<QByteArray>(const QByteArray& current)>& update);

} // namespace q5
