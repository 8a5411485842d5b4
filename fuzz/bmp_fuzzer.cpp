// Feeds arbitrary bytes to the quick bitmap decoder. The invariants: nothing
// crashes or reads out of bounds, and whatever it decodes is exactly what
// Qt's own reader makes of the same bytes.
#include "skin/bmpdecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage fast = q5::DecodeUncompressedBmp(bytes);
    if (fast.isNull())
        return 0;
    if (fast.format() != QImage::Format_RGB32)
        std::abort();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage expected = reader.read();
    if (expected.isNull())
        std::abort();
    expected = std::move(expected).convertToFormat(QImage::Format_RGB32);
    if (expected.size() != fast.size() || expected.dotsPerMeterX() != fast.dotsPerMeterX() ||
        expected.dotsPerMeterY() != fast.dotsPerMeterY())
        std::abort();
    for (int y = 0; y < fast.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(fast.constScanLine(y));
        const auto* e = reinterpret_cast<const quint32*>(expected.constScanLine(y));
        for (int x = 0; x < fast.width(); ++x) {
            if (a[x] != e[x])
                std::abort();
        }
    }
    return 0;
}
