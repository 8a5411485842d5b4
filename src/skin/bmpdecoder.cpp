#include "skin/bmpdecoder.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <optional>

namespace q5 {

namespace {

constexpr qint64 kFileHeaderBytes = 14;
// Info header sizes whose fields Qt's reader reads the way this decoder
// does: the plain one and its two extensions. Any other size (the old 12-byte
// one, the OS/2 and the odd ones in between) is read differently there.
constexpr quint32 kInfoHeader = 40;
constexpr quint32 kInfoHeaderV4 = 108;
constexpr quint32 kInfoHeaderV5 = 124;
constexpr qint64 kLongestHeaders = kFileHeaderBytes + kInfoHeaderV5;
// A valid file is the headers plus at most the largest picture with its
// padding, and whatever lies between; longer files are left to Qt's reader.
constexpr qint64 kMaxFileBytes = kMaxBmpImageBytes + 16 * 1024 * 1024;

struct Layout
{
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bytesPerPixel = 0;
    qint64 stride = 0;
    qint64 pixelOffset = 0;
    qint32 dotsPerMeterX = 0;
    qint32 dotsPerMeterY = 0;

    qint64 pixelBytes() const { return stride * height; }
};

quint16 U16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

qint32 I32(const uchar* p)
{
    return qFromLittleEndian<qint32>(p);
}

// `head` holds the file's first bytes (all of them, or at least
// kLongestHeaders); `fileSize` is the whole file's.
std::optional<Layout> ParseHeaders(QByteArrayView head, qint64 fileSize)
{
    const auto* h = reinterpret_cast<const uchar*>(head.data());
    if (head.size() < kFileHeaderBytes + kInfoHeader || h[0] != 'B' || h[1] != 'M')
        return std::nullopt;
    const quint32 offset = U32(h + 10);
    const quint32 infoSize = U32(h + 14);
    if (infoSize != kInfoHeader && infoSize != kInfoHeaderV4 && infoSize != kInfoHeaderV5)
        return std::nullopt;
    if (head.size() < kFileHeaderBytes + qint64(infoSize))
        return std::nullopt;

    const qint32 width = I32(h + 18);
    const qint32 height = I32(h + 22);
    const quint16 planes = U16(h + 26);
    const quint16 bits = U16(h + 28);
    const quint32 compression = U32(h + 30);
    if (planes != 1 || compression != 0)
        return std::nullopt;
    // With the longer headers a 32-bit picture may carry an alpha mask, which
    // Qt's reader weighs; only the plain 24-bit one is the same in all three.
    if (bits != 24 && !(bits == 32 && infoSize == kInfoHeader))
        return std::nullopt;
    // The last reserved field of the longest header must be zero for Qt's
    // reader to accept the file at all.
    if (infoSize == kInfoHeaderV5 && U32(h + kFileHeaderBytes + 120) != 0)
        return std::nullopt;

    // Negative height: rows run top-down. Both sides are bounded before any
    // product is formed, so none of the sums below can overflow.
    if (width <= 0 || width > kMaxBmpSide || height == 0 || height < -kMaxBmpSide || height > kMaxBmpSide)
        return std::nullopt;

    Layout layout;
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    layout.bytesPerPixel = bits / 8;
    layout.stride = (qint64(width) * bits + 31) / 32 * 4;
    layout.pixelOffset = offset;
    layout.dotsPerMeterX = I32(h + 38);
    layout.dotsPerMeterY = I32(h + 42);

    const qint64 imageBytes = qint64(layout.width) * layout.height * 4;
    if (imageBytes > kMaxBmpImageBytes)
        return std::nullopt;
    if (const int limitMb = QImageReader::allocationLimit();
        limitMb > 0 && imageBytes > qint64(limitMb) * 1024 * 1024)
        return std::nullopt;

    // Pixels that start inside the headers are read by Qt's reader from the
    // end of the headers instead; such files are left to it.
    if (layout.pixelOffset < kFileHeaderBytes + qint64(infoSize))
        return std::nullopt;
    // Every row, the last one's padding included, must be in the file.
    if (layout.pixelOffset > fileSize || layout.pixelBytes() > fileSize - layout.pixelOffset)
        return std::nullopt;
    return layout;
}

// Row r of the file (bottom-up unless topDown) is row height-1-r of the image.
QImage NewImage(const Layout& layout)
{
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(layout.dotsPerMeterX);
    image.setDotsPerMeterY(layout.dotsPerMeterY);
    return image;
}

// Converts `count` rows in the file's order, starting at file row `first`,
// from `rows` into their places in `image`.
void ConvertRows(const Layout& layout, QImage& image, int first, int count, const uchar* rows)
{
    constexpr quint32 kOpaque = 0xFF000000u;
    const int w = layout.width;
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int fileRow = first; fileRow < first + count; ++fileRow) {
        const int y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
        const uchar* src = rows + layout.stride * (fileRow - first);
        auto* dst = reinterpret_cast<quint32*>(bits + bytesPerLine * y);
        if (layout.bytesPerPixel == 4) {
            // The fourth byte is unused without an alpha mask.
            for (int x = 0; x < w; ++x)
                dst[x] = U32(src + 4 * x) | kOpaque;
            continue;
        }
        // Four pixels are three little-endian words: BGRB GRBG RBGR.
        int x = 0;
        for (; x + 4 <= w; x += 4, src += 12) {
            const quint32 a = U32(src);
            const quint32 b = U32(src + 4);
            const quint32 c = U32(src + 8);
            dst[x] = a | kOpaque;
            dst[x + 1] = (a >> 24) | (b << 8) | kOpaque;
            dst[x + 2] = (b >> 16) | (c << 16) | kOpaque;
            dst[x + 3] = (c >> 8) | kOpaque;
        }
        for (; x < w; ++x, src += 3)
            dst[x] = quint32(src[0]) | quint32(src[1]) << 8 | quint32(src[2]) << 16 | kOpaque;
    }
}

} // namespace

QImage DecodeUncompressedBmp(QByteArrayView file)
{
    const std::optional<Layout> layout = ParseHeaders(file, file.size());
    if (!layout)
        return {};
    QImage image = NewImage(*layout);
    if (!image.isNull())
        ConvertRows(*layout, image, 0, layout->height,
                    reinterpret_cast<const uchar*>(file.data()) + layout->pixelOffset);
    return image;
}

QImage ReadUncompressedBmp(const QString& path)
{
    // Unbuffered: the headers and the rows go straight into our buffers.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const qint64 size = file.size();
    if (size > kMaxFileBytes)
        return {};
    char head[kLongestHeaders];
    const qint64 headBytes = file.read(head, std::min(size, kLongestHeaders));
    if (headBytes <= 0)
        return {};
    const std::optional<Layout> layout = ParseHeaders(QByteArrayView(head, headBytes), size);
    if (!layout || !file.seek(layout->pixelOffset))
        return {};
    QImage image = NewImage(*layout);
    if (image.isNull())
        return {};
    // A few rows at a time through one small buffer: a second buffer the
    // size of the picture would cost about as much in fresh memory pages as
    // the whole conversion.
    constexpr qint64 kChunkBytes = 64 * 1024;
    const int rowsPerRead = int(std::clamp<qint64>(kChunkBytes / layout->stride, 1, layout->height));
    // Uninitialised: every byte is read over before it is used.
    std::unique_ptr<uchar[]> rows(new uchar[std::size_t(layout->stride * rowsPerRead)]);
    for (int first = 0; first < layout->height; first += rowsPerRead) {
        const int count = std::min(rowsPerRead, layout->height - first);
        const qint64 bytes = layout->stride * count;
        if (file.read(reinterpret_cast<char*>(rows.get()), bytes) != bytes)
            return {};
        ConvertRows(*layout, image, first, count, rows.get());
    }
    return image;
}

} // namespace q5
