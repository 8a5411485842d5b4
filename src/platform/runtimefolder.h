#pragma once

#include <QByteArray>
#include <QStringView>

// The private folders the bus and the single-instance guard live in, and the
// file names made from arbitrary text. Paths are the file system's bytes.

namespace q5::platform {

// "$XDG_RUNTIME_DIR/<leaf>", or "/tmp/<leaf>-<uid>" without a runtime
// directory, created with mode 0700 when missing. Empty (and logged) when it
// exists but is not a real folder of ours with mode 0700: whoever else can
// write there could pose as our windows or hold our locks.
QByteArray PrivateRuntimeFolder(const char* leaf);

// One safe file name for any text: its UTF-8 bytes, every byte outside
// [A-Za-z0-9_.-] and a leading '.' written as %XX (upper-case hex). So the
// name has no '/', is never ".", ".." or hidden, and different texts give
// different names. Empty for empty text.
QByteArray EncodeFileName(QStringView text);

} // namespace q5::platform
