#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// A quick decoder for the one picture layout the skin generator writes, and
// that most skins hold: uncompressed 24- or 32-bit bitmaps. Qt's general
// reader costs about forty instructions a pixel on these; this one a few.
//
// It decodes only what it can decode exactly as Qt's reader does and declines
// everything else (other depths, compression, palettes, unusual headers,
// damaged or oversized files) with a null image, leaving that file to Qt's
// reader, so what a picture looks like never depends on which path read it.

namespace q5 {

// Pictures larger than this are left to Qt's reader, which applies limits of
// its own (by default 128 MB of image), so that both paths refuse alike; the
// skins' full-window pictures are about 1.5 MB.
inline constexpr int kMaxBmpSide = 16384;
inline constexpr qint64 kMaxBmpImageBytes = qint64(64) * 1024 * 1024;

// The bytes of a whole .bmp file as an opaque Format_RGB32 image, or a null
// image when they are not an uncompressed 24- or 32-bit bitmap this decoder
// handles.
QImage DecodeUncompressedBmp(QByteArrayView file);

// The same for a file on disk, read once. Null as above, and when the file
// cannot be read; the caller then asks Qt's reader, which reports why.
QImage ReadUncompressedBmp(const QString& path);

} // namespace q5
