#pragma once

// A small GIF89a encoder: Qt reads GIF but cannot write it, and both the
// resource generator and the animation tests need GIFs with chosen frames and
// delays. Header-only so that a test can use it without another library.
//
// Every frame covers the whole canvas (the size of the first frame). All
// frames share one global palette of at most 256 colours, reduced by median
// cut when the frames hold more. Pixels with alpha below 128 become the one
// transparent index; frames are then disposed to the background so that a
// transparent pixel never shows the previous frame.

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace q5::gif {

struct GifFrame
{
    QImage image;
    int delayCs = 10; // hundredths of a second, as the file stores it
};

namespace detail {

using Rgb = std::uint32_t; // 0x00RRGGBB

inline int Channel(Rgb c, int axis)
{
    return static_cast<int>((c >> (16 - 8 * axis)) & 0xFF);
}

struct ColourCount
{
    Rgb rgb;
    std::uint64_t count;
};

// Median cut over the colour histogram: split the box with the widest channel
// range at its population median until there are enough boxes; each box
// becomes the population-weighted mean of its colours.
inline std::vector<Rgb> MedianCut(std::vector<ColourCount> colours, std::size_t maxColours)
{
    struct Box
    {
        std::size_t begin, end;
    };
    const auto widestAxis = [&colours](const Box& b, int* range) {
        int best = 0, bestRange = -1;
        for (int axis = 0; axis < 3; ++axis) {
            int lo = 255, hi = 0;
            for (std::size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, Channel(colours[i].rgb, axis));
                hi = std::max(hi, Channel(colours[i].rgb, axis));
            }
            if (hi - lo > bestRange) {
                bestRange = hi - lo;
                best = axis;
            }
        }
        *range = bestRange;
        return best;
    };

    std::vector<Box> boxes{{0, colours.size()}};
    while (boxes.size() < maxColours) {
        std::size_t pick = boxes.size();
        int pickRange = 0, pickAxis = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            int range = 0;
            const int axis = widestAxis(boxes[b], &range);
            if (range > pickRange) {
                pick = b;
                pickRange = range;
                pickAxis = axis;
            }
        }
        if (pick == boxes.size())
            break; // every box is a single colour
        const Box box = boxes[pick];
        std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colours.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [pickAxis](const ColourCount& a, const ColourCount& b) {
                      const int ca = Channel(a.rgb, pickAxis), cb = Channel(b.rgb, pickAxis);
                      return ca != cb ? ca < cb : a.rgb < b.rgb;
                  });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        std::uint64_t running = 0;
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += colours[i].count;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        boxes[pick] = {box.begin, split};
        boxes.push_back({split, box.end});
    }

    std::vector<Rgb> palette;
    for (const Box& b : boxes) {
        std::uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (std::size_t i = b.begin; i < b.end; ++i) {
            for (int axis = 0; axis < 3; ++axis)
                sum[axis] += static_cast<std::uint64_t>(Channel(colours[i].rgb, axis)) * colours[i].count;
            n += colours[i].count;
        }
        Rgb c = 0;
        for (int axis = 0; axis < 3; ++axis)
            c = (c << 8) | static_cast<Rgb>((sum[axis] + n / 2) / n);
        palette.push_back(c);
    }
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    return palette;
}

inline int NearestIndex(const std::vector<Rgb>& palette, Rgb c)
{
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long d = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const long diff = Channel(c, axis) - Channel(palette[i], axis);
            d += diff * diff;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// GIF's variable-width LZW codes are packed least significant bit first and
// stored in sub-blocks of at most 255 bytes.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray* out) : m_out(out) {}

    void Write(int code, int width)
    {
        m_bits |= static_cast<std::uint32_t>(code) << m_bitCount;
        m_bitCount += width;
        while (m_bitCount >= 8) {
            Byte(static_cast<char>(m_bits & 0xFF));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    void Finish()
    {
        if (m_bitCount > 0)
            Byte(static_cast<char>(m_bits & 0xFF));
        m_bits = 0;
        m_bitCount = 0;
        FlushBlock();
        m_out->append('\0'); // block terminator
    }

private:
    void Byte(char b)
    {
        m_block.append(b);
        if (m_block.size() == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out->append(static_cast<char>(m_block.size()));
        m_out->append(m_block);
        m_block.clear();
    }

    QByteArray* m_out;
    QByteArray m_block;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};

inline void Lzw(const std::vector<std::uint8_t>& indices, int minCodeSize, QByteArray* out)
{
    out->append(static_cast<char>(minCodeSize));
    CodeWriter writer(out);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minCodeSize + 1;
    int nextCode = endCode + 1;
    std::unordered_map<std::uint32_t, int> table;
    table.reserve(8192);

    writer.Write(clearCode, codeSize);
    if (indices.empty()) {
        writer.Write(endCode, codeSize);
        writer.Finish();
        return;
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | indices[i];
        const auto it = table.find(key);
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        writer.Write(prefix, codeSize);
        // The decoder adds each entry one code later than we do, so the width
        // grows once the code just assigned no longer fits.
        const int assigned = nextCode++;
        table.emplace(key, assigned);
        if (assigned >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        if (assigned == 4095) {
            writer.Write(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
        }
        prefix = indices[i];
    }
    writer.Write(prefix, codeSize);
    // The decoder adds one more entry on reading that last code; the end code
    // must be written at the width it will then expect.
    if (nextCode > endCode + 1 && nextCode >= (1 << codeSize) && codeSize < 12)
        ++codeSize;
    writer.Write(endCode, codeSize);
    writer.Finish();
}

inline void Word(QByteArray* out, int value)
{
    out->append(static_cast<char>(value & 0xFF));
    out->append(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace detail

// Encodes the frames as an animated GIF; loopCount 0 repeats forever. Returns
// an empty array when there is no frame or the first frame is empty.
inline QByteArray EncodeGif(const std::vector<GifFrame>& frames, int loopCount = 0)
{
    using namespace detail;
    if (frames.empty() || frames.front().image.isNull())
        return {};
    const int width = std::min(frames.front().image.width(), 0xFFFF);
    const int height = std::min(frames.front().image.height(), 0xFFFF);

    std::vector<QImage> canvases;
    std::unordered_map<Rgb, std::uint64_t> histogram;
    bool transparent = false;
    for (const GifFrame& frame : frames) {
        QImage canvas = frame.image.convertToFormat(QImage::Format_ARGB32).copy(0, 0, width, height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qAlpha(row[x]) < 128)
                    transparent = true;
                else
                    ++histogram[row[x] & 0xFFFFFF];
            }
        }
        canvases.push_back(std::move(canvas));
    }

    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (const auto& [rgb, count] : histogram)
        colours.push_back({rgb, count});
    std::sort(colours.begin(), colours.end(),
              [](const ColourCount& a, const ColourCount& b) { return a.rgb < b.rgb; });
    const std::size_t maxColours = transparent ? 255 : 256;
    std::vector<Rgb> palette;
    if (colours.size() <= maxColours) {
        for (const ColourCount& c : colours)
            palette.push_back(c.rgb);
    } else {
        palette = MedianCut(std::move(colours), maxColours);
    }
    if (palette.empty())
        palette.push_back(0);
    const int transparentIndex = transparent ? static_cast<int>(palette.size()) : -1;
    const std::size_t used = palette.size() + (transparent ? 1 : 0);
    int tableBits = 1;
    while ((std::size_t{1} << tableBits) < used)
        ++tableBits;
    const int minCodeSize = std::max(2, tableBits);

    QByteArray out("GIF89a");
    Word(&out, width);
    Word(&out, height);
    out.append(static_cast<char>(0x80 | 0x70 | (tableBits - 1))); // global table, 8-bit colour
    out.append(static_cast<char>(transparent ? transparentIndex : 0));
    out.append('\0');
    for (int i = 0; i < (1 << tableBits); ++i) {
        const Rgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        out.append(static_cast<char>((c >> 16) & 0xFF));
        out.append(static_cast<char>((c >> 8) & 0xFF));
        out.append(static_cast<char>(c & 0xFF));
    }
    if (frames.size() > 1) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        Word(&out, loopCount);
        out.append('\0');
    }

    std::unordered_map<Rgb, std::uint8_t> nearest;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int disposal = transparent ? 2 : 1;
        out.append("\x21\xF9\x04", 3);
        out.append(static_cast<char>((disposal << 2) | (transparent ? 1 : 0)));
        Word(&out, std::clamp(frames[f].delayCs, 0, 0xFFFF));
        out.append(static_cast<char>(transparent ? transparentIndex : 0));
        out.append('\0');

        out.append('\x2C');
        Word(&out, 0);
        Word(&out, 0);
        Word(&out, width);
        Word(&out, height);
        out.append('\0'); // no local table, not interlaced

        std::vector<std::uint8_t> indices;
        indices.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(canvases[f].constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qAlpha(row[x]) < 128) {
                    indices.push_back(static_cast<std::uint8_t>(transparentIndex));
                    continue;
                }
                const Rgb c = row[x] & 0xFFFFFF;
                auto it = nearest.find(c);
                if (it == nearest.end())
                    it = nearest.emplace(c, static_cast<std::uint8_t>(NearestIndex(palette, c))).first;
                indices.push_back(it->second);
            }
        }
        Lzw(indices, minCodeSize, &out);
    }
    out.append('\x3B');
    return out;
}

} // namespace q5::gif
