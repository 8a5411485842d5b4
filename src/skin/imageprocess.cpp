#include "skin/imageprocess.h"

#include "skin/bmpdecoder.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcSkin, "q5.skin", QtWarningMsg)

namespace q5 {

namespace {

int ClampToInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Cuts to the record's room without splitting a surrogate pair.
QString CutTo(QStringView text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text.toString();
    qsizetype n = maxUnits;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.first(n).toString();
}

// Reads "%d,%d,%d,%d" the way the C scanner does: each number may follow
// blanks and carry a sign, the commas must follow the digits directly, and
// reading stops at the first mismatch. Values too large for 32 bits saturate.
void ScanFourNumbers(QStringView text, int (&out)[4])
{
    qsizetype i = 0;
    for (int n = 0; n < 4; ++n) {
        if (n > 0) {
            if (i >= text.size() || text.at(i) != u',')
                return;
            ++i;
        }
        while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
            ++i;
        bool negative = false;
        if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
            negative = text.at(i) == u'-';
            ++i;
        }
        const qsizetype digitsStart = i;
        qint64 value = 0;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
            if (value < (qint64(1) << 40))
                value = value * 10 + (text.at(i).unicode() - u'0');
            ++i;
        }
        if (i == digitsStart)
            return;
        out[n] = ClampToInt(negative ? -value : value);
    }
}

} // namespace

ButtonInfo ParseButtonInfo(QStringView value)
{
    ButtonInfo info;
    QStringView rest = value;
    if (const qsizetype comma = value.indexOf(u','); comma >= 0) {
        info.name = CutTo(value.first(comma), ButtonInfo::kMaxName);
        rest = value.sliced(comma + 1);
    }

    int numbers[4] = {0, 0, 0, 0};
    ScanFourNumbers(rest, numbers);
    info.rect.left = numbers[0];
    info.rect.top = numbers[1];
    info.rect.right = ClampToInt(qint64(numbers[2]) + numbers[0]);
    info.rect.bottom = ClampToInt(qint64(numbers[3]) + numbers[1]);

    info.flag = rest.contains(u"TRUE") ? 1 : 0;

    QStringView remainder = rest;
    if (const qsizetype last = remainder.lastIndexOf(u','); last >= 0)
        remainder = remainder.first(last);
    if (const qsizetype textStart = remainder.lastIndexOf(u','); textStart >= 0)
        remainder = remainder.sliced(textStart + 1);
    info.text = CutTo(remainder, ButtonInfo::kMaxText);
    return info;
}

QImage LoadImageFile(const QString& path)
{
    QImage image = ReadImageFile(path);
    // The windows draw skin pictures as opaque bitmaps.
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    return image;
}

QImage ReadImageFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        qCWarning(lcSkin).noquote() << "cannot load picture" << path << "- no such file";
        return {};
    }
    if (!file.isFile()) {
        qCWarning(lcSkin).noquote() << "cannot load picture" << path << "- not a file";
        return {};
    }

    // Most skin pictures are plain 24-bit bitmaps, which the quick decoder
    // reads exactly as Qt's reader would; it declines everything else.
    if (QImage image = ReadUncompressedBmp(path); !image.isNull())
        return image;

    // Skin pictures are named with any extension; the content decides.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcSkin).noquote() << "cannot load picture" << path << "-" << reader.errorString();
        return {};
    }
    return image;
}

std::optional<QRegion> RegionFromMask(const QImage& mask, std::uint32_t keyColour, std::uint32_t tolerance)
{
    if (mask.isNull())
        return std::nullopt;

    // Masks are mostly one bit a pixel, or a few colours: those are read as
    // they are stored, through their colour table, a row at a time. Other
    // formats are read as 32-bit words, the layout RGB32 already has.
    const QImage::Format format = mask.format();
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                         format == QImage::Format_Indexed8;
    const QImage scan = (indexed || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
                            ? mask
                            : mask.convertToFormat(QImage::Format_ARGB32);

    // Byte n of the key is compared with byte n of the pixel as the bitmap
    // stores it: blue, green, red.
    const auto byteOf = [](std::uint32_t v, int n) { return int((v >> (8 * n)) & 0xFF); };
    int low[3];
    int high[3];
    for (int n = 0; n < 3; ++n) {
        low[n] = byteOf(keyColour, n);
        high[n] = std::min(255, low[n] + byteOf(tolerance, n));
    }
    const auto outside = [&](QRgb p) {
        const int b = qBlue(p);
        const int g = qGreen(p);
        const int r = qRed(p);
        return low[0] <= b && b <= high[0] && low[1] <= g && g <= high[1] && low[2] <= r && r <= high[2];
    };

    // Whether each colour of the table is outside; an index past the table
    // reads as 0, as Qt's own conversion reads it.
    std::array<bool, 256> outsideIndex{};
    if (indexed) {
        const QList<QRgb> table = scan.colorTable();
        for (std::size_t i = 0; i < outsideIndex.size(); ++i)
            outsideIndex[i] = outside(i < std::size_t(table.size()) ? table[qsizetype(i)] : 0);
    }
    const int width = scan.width();
    std::vector<std::uint8_t> outsideRow(std::size_t(width > 0 ? width : 0));
    const auto readRow = [&](int y) {
        const uchar* line = scan.constScanLine(y);
        switch (scan.format()) {
        case QImage::Format_Mono: {
            // Whole bytes of one colour, the most of a mask, at once.
            const std::uint8_t zero = outsideIndex[0];
            const std::uint8_t one = outsideIndex[1];
            std::uint8_t* out = outsideRow.data();
            int x = 0;
            for (; x + 8 <= width; x += 8) {
                const uchar bits = line[x >> 3];
                if (bits == 0x00 || bits == 0xFF) {
                    std::memset(out + x, bits ? one : zero, 8);
                    continue;
                }
                for (int k = 0; k < 8; ++k)
                    out[x + k] = (bits >> (7 - k)) & 1 ? one : zero;
            }
            for (; x < width; ++x)
                out[x] = outsideIndex[(line[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        }
        case QImage::Format_MonoLSB:
            for (int x = 0; x < width; ++x)
                outsideRow[std::size_t(x)] = outsideIndex[(line[x >> 3] >> (x & 7)) & 1];
            break;
        case QImage::Format_Indexed8:
            for (int x = 0; x < width; ++x)
                outsideRow[std::size_t(x)] = outsideIndex[line[x]];
            break;
        default: {
            const auto* pixels = reinterpret_cast<const QRgb*>(line);
            for (int x = 0; x < width; ++x)
                outsideRow[std::size_t(x)] = outside(pixels[x]);
            break;
        }
        }
    };

    // Rows of one-pixel runs; a row whose runs repeat the previous row's
    // extends that band instead of adding rectangles, which is the form
    // QRegion keeps itself, so the whole list can be handed over at once.
    std::vector<QRect> rects;
    std::size_t bandStart = 0; // first rectangle of the previous row's band
    int bandBottom = -1;       // row after that band
    std::vector<QRect> row;
    for (int y = 0; y < scan.height(); ++y) {
        readRow(y);
        row.clear();
        const std::uint8_t* const flags = outsideRow.data();
        const auto next = [&](int from, std::uint8_t value) {
            const void* at = std::memchr(flags + from, value, std::size_t(width - from));
            return at ? int(static_cast<const std::uint8_t*>(at) - flags) : width;
        };
        for (int x = next(0, 0); x < width; x = next(x, 0)) {
            const int x0 = x;
            x = next(x, 1);
            row.emplace_back(x0, y, x - x0, 1);
        }
        if (row.empty())
            continue;

        const std::size_t bandSize = rects.size() - bandStart;
        const bool extends = bandBottom == y && bandSize == row.size() &&
                             std::equal(row.begin(), row.end(), rects.begin() + std::ptrdiff_t(bandStart),
                                        [](const QRect& a, const QRect& b) {
                                            return a.left() == b.left() && a.right() == b.right();
                                        });
        if (extends) {
            for (std::size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
        } else {
            bandStart = rects.size();
            rects.insert(rects.end(), row.begin(), row.end());
        }
        bandBottom = y + 1;
    }

    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

bool CopyBitmapRect(QPixmap& target, const QPixmap& source, int left, int top, int right, int bottom)
{
    if (source.isNull())
        return false;
    const qint64 width = qint64(right) - left;
    const qint64 height = qint64(bottom) - top;
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max()) {
        target = QPixmap();
        return true;
    }
    const QRect piece(left, top, int(width), int(height));
    if (source.rect().contains(piece)) {
        target = source.copy(piece);
        return true;
    }
    // Part of the piece lies off the picture: what the picture covers is
    // copied, the rest is black.
    QImage cut(piece.size(), QImage::Format_RGB32);
    cut.fill(Qt::black);
    const QRect covered = piece.intersected(source.rect());
    if (!covered.isEmpty()) {
        const QImage part = source.copy(covered).toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y) {
            std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(y)), part.width(),
                        reinterpret_cast<QRgb*>(cut.scanLine(y + covered.top() - piece.top())) +
                            (covered.left() - piece.left()));
        }
    }
    target = QPixmap::fromImage(std::move(cut));
    return true;
}

} // namespace q5
