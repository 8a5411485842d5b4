// The quick bitmap decoder against Qt's own reader: the same image for every
// layout it takes, a refusal (and so Qt's reader, with its log line) for
// everything else, damaged files included, and the built skin set decoded
// identically on both paths.
#include "skin/bmpdecoder.h"
#include "skin/imageprocess.h"

#include "platform/platformtest.h"
#include "support/guiapp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace q5;

namespace {

// What LoadImageFile gave before the quick path: Qt's reader, content
// deciding, converted to opaque 32 bits.
QImage QtDecode(QByteArray bytes)
{
    // QBuffer needs a non-const array to work on, which is why the bytes come in by value: the
    // caller's array stays as it was.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // A failed read gives a null image, which passes through unconverted so that callers can test
    // for it. Anything else ends as RGB32, the format SameImage's word-by-word reading relies on;
    // an alpha channel that Qt reads is dropped here.
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    return image;
}

// Word for word, alpha byte included (QImage's == ignores it for RGB32).
testing::AssertionResult SameImage(const QImage& actual, const QImage& expected)
{
    // Two null images count as the same: both have size 0x0 and the invalid format, so the checks
    // below pass and the loop has no rows to visit.
    if (actual.isNull() != expected.isNull())
        return testing::AssertionFailure() << "null " << actual.isNull() << " vs " << expected.isNull();
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return testing::AssertionFailure()
               << actual.width() << "x" << actual.height() << " format " << actual.format() << " vs "
               << expected.width() << "x" << expected.height() << " format " << expected.format();
    if (actual.dotsPerMeterX() != expected.dotsPerMeterX() ||
        actual.dotsPerMeterY() != expected.dotsPerMeterY())
        return testing::AssertionFailure() << "resolution differs";
    // Each pixel is read as one 32-bit word, so both images must hold 32 bits per pixel; a
    // narrower format would be read past the end of its rows. Going through constScanLine keeps
    // any difference in row stride out of the comparison.
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const quint32*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            if (a[x] != e[x])
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") " << std::hex << a[x] << " vs " << e[x];
        }
    }
    return testing::AssertionSuccess();
}

// The cases fill this by position, so the order of the fields matters: {3, 3, 24, 40, 12, 3} means
// a gap of 12 and a colour count of 3. A new field belongs at the end, or existing cases would
// silently change meaning.
struct BmpSpec
{
    int width = 5;
    int height = 3; // negative: rows run top-down
    int bits = 24;
    quint32 infoSize = 40;
    quint32 gap = 0;     // bytes between the headers and the pixels
    quint32 colours = 0; // biClrUsed
    quint32 compression = 0;
    quint32 alphaMask = 0; // longer headers only
};

// The type of the value decides how many bytes are written, here two. Nothing checks the range, so
// the array must already reach past the offset.
void Put16(QByteArray& out, int at, quint16 v)
{
    qToLittleEndian(v, out.data() + at);
}

// Negative sizes go through here as two's complement: a width of -5 is stored as 0xFFFFFFFB and
// reads back as -5 when taken as signed.
void Put32(QByteArray& out, int at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}

// A bitmap file by hand, so that every header field can be what a case
// needs; pixels, padding and unused bytes are random.
QByteArray MakeBmp(const BmpSpec& spec, quint32 seed = 1)
{
    const int rows = spec.height < 0 ? -spec.height : spec.height;
    // Bitmap rows are padded to a multiple of four bytes. Five pixels of 24 bits are 120 bits;
    // (120 + 31) / 32 * 4 gives 16, which is 15 bytes of colour and one of padding.
    const int stride = (spec.width * spec.bits + 31) / 32 * 4;
    // Pixels follow the 14-byte file header, the info header and the gap. A gap of 17 after a
    // 40-byte header puts them at 71, which is not a multiple of four.
    const int offset = 14 + int(spec.infoSize) + int(spec.gap);
    QByteArray out(offset + stride * rows, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, quint32(out.size()));
    Put32(out, 10, quint32(offset));
    Put32(out, 14, spec.infoSize);
    Put32(out, 18, quint32(spec.width));
    // The sign is kept in the file, while the buffer was sized with the absolute row count.
    Put32(out, 22, quint32(spec.height));
    Put16(out, 26, 1);
    Put16(out, 28, quint16(spec.bits));
    Put32(out, 30, spec.compression);
    Put32(out, 34, quint32(stride * rows));
    // The horizontal and vertical resolutions differ on purpose: a decoder that swaps them fails
    // SameImage's resolution check.
    Put32(out, 38, 2835);
    Put32(out, 42, 3780);
    Put32(out, 46, spec.colours);
    // These fields lie beyond the 40-byte header, so writing them for a shorter one would land in
    // the gap or the pixels.
    if (spec.infoSize >= 108) {
        Put32(out, 54, 0x00FF0000);
        Put32(out, 58, 0x0000FF00);
        Put32(out, 62, 0x000000FF);
        Put32(out, 66, spec.alphaMask);
        Put32(out, 70, 0x73524742); // sRGB
    }
    QRandomGenerator random(seed);
    // Filling starts right after the info header, so the gap is random too, and anything a caller
    // wants there must be written after this function returns. With a 12-byte header it also
    // overwrites the fields written above from byte 26 on. The same seed gives the same bytes,
    // which keeps failures repeatable.
    for (qsizetype i = 14 + spec.infoSize; i < out.size(); ++i)
        out[i] = char(random.bounded(256));
    return out;
}

class BmpDecoder : public testing::Test
{
protected:
    static void SetUpTestSuite() { test::EnsureGuiApplication(); }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        // Opening with WriteOnly truncates, so tests can reuse one name for several cases. The
        // file is flushed and closed when it goes out of scope, before the caller reads the path.
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dir;
};

TEST_F(BmpDecoder, TakesUncompressedLayoutsAndMatchesQtsReader)
{
    struct Case
    {
        const char* what;
        BmpSpec spec;
    };
    // Widths 1 to 4 at 24 bits cover each possible padding length: 3, 6, 9 and 12 colour bytes
    // need 1, 2, 3 and 0 more. In the colour table case the 12 gap bytes are the three 4-byte
    // entries that the colour count announces.
    const Case cases[] = {
        {"1x1, 1 padding byte", {1, 1}},
        {"2 wide, 2 padding bytes", {2, 4}},
        {"3 wide, 3 padding bytes", {3, 2}},
        {"4 wide, no padding", {4, 3}},
        {"one block and a rest", {7, 5}},
        {"wide and flat", {257, 1}},
        {"top-down", {5, -3}},
        {"top-down 1x1", {1, -1}},
        {"top-down, padded", {6, -4}},
        {"gap before the pixels", {9, 2, 24, 40, 17}},
        {"colour count and a table Qt skips", {3, 3, 24, 40, 12, 3}},
        {"V4 header", {6, 5, 24, 108}},
        {"V5 header, top-down", {11, -3, 24, 124}},
        {"32 bits", {5, 3, 32}},
        {"32 bits 1x1", {1, 1, 32}},
        {"32 bits top-down", {3, -7, 32}},
    };
    quint32 seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The seed moves on for each case and also names the file, so no two cases share pixel
        // data or a path. The .pic suffix gives no hint of the format, so the content has to
        // decide.
        const QByteArray bytes = MakeBmp(c.spec, ++seed);
        const QImage fast = DecodeUncompressedBmp(bytes);
        ASSERT_FALSE(fast.isNull());
        EXPECT_TRUE(SameImage(fast, QtDecode(bytes)));
        const QString path = Write(QStringLiteral("case%1.pic").arg(seed), bytes);
        EXPECT_TRUE(SameImage(ReadUncompressedBmp(path), fast));
        EXPECT_TRUE(SameImage(LoadImageFile(path), fast));
    }
}

// Layouts Qt reads but the quick decoder does not: they still load, through
// Qt's reader, exactly as before.
TEST_F(BmpDecoder, LeavesOtherLayoutsToQt)
{
    QImage gradient(13, 6, QImage::Format_RGB32);
    // The factors keep each channel within 0 to 255: at x = 12, y = 5 they give 228, 200 and 140.
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 19, y * 40, 200 - x * y));
    const auto saved = [&](QImage::Format format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        gradient.convertToFormat(format).save(&buffer, "BMP");
        return bytes;
    };
    QByteArray old = MakeBmp({4, 3, 24, 12});
    // The old header holds 16-bit sizes and the rest of the fields move up.
    Put16(old, 18, 4);
    // Width, height, planes and bit count are 16 bits each here, at 18 to 25, and the pixels start
    // at 14 + 12 = 26. MakeBmp has already put the random pixels there.
    Put16(old, 20, 3);
    Put16(old, 22, 1);
    Put16(old, 24, 24);
    Put32(old, 10, 26);

    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"8-bit palette", saved(QImage::Format_Indexed8)},
        {"1-bit", saved(QImage::Format_Mono)},
        {"16-bit", MakeBmp({5, 3, 16})},
        {"32-bit bit fields",
         [] {
             // The gap of 12 makes room for three colour masks between the 40-byte header and the
             // pixels. They are written after MakeBmp returns because it fills the gap with random
             // bytes.
             QByteArray b = MakeBmp({5, 3, 32, 40, 12, 0, 3});
             Put32(b, 54, 0x00FF0000);
             Put32(b, 58, 0x0000FF00);
             Put32(b, 62, 0x000000FF);
             return b;
         }()},
        {"32-bit V4 with an alpha mask", MakeBmp({5, 3, 32, 108, 0, 0, 0, 0xFF000000})},
        {"old 12-byte header", old},
        {"PNG named .bmp",
         [&] {
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             gradient.save(&buffer, "PNG");
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodeUncompressedBmp(c.bytes).isNull());
        // The expected image comes from the same bytes rather than from the gradient, so colours
        // lost on conversion to a palette or to one bit do not matter.
        const QImage expected = QtDecode(c.bytes);
        ASSERT_FALSE(expected.isNull());
        const QString path = Write(QStringLiteral("other.bmp"), c.bytes);
        EXPECT_TRUE(ReadUncompressedBmp(path).isNull());
        EXPECT_TRUE(SameImage(LoadImageFile(path), expected));
    }
}

// Damaged headers and data never crash the quick decoder: it refuses them,
// and LoadImageFile gives what Qt's reader gives, with its log line when
// that is nothing.
TEST_F(BmpDecoder, RefusesDamagedFilesAndQtDecides)
{
    // The base file is 102 bytes long: 54 of headers and three rows of 16. Each damage works on
    // its own copy.
    const QByteArray good = MakeBmp({5, 3});
    const auto with = [&](const std::function<void(QByteArray&)>& damage) {
        QByteArray bytes = good;
        damage(bytes);
        return bytes;
    };
    const auto field = [&](int at, quint32 v) { return with([=](QByteArray& b) { Put32(b, at, v); }); };
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The offsets are those MakeBmp writes: 10 is the pixel offset, 14 the header size, 18 the
    // width, 22 the height, 26 the planes, 28 the bit count and 30 the compression. The extreme
    // values aim at arithmetic: INT_MIN cannot be negated in an int, 0x7FFFFFFF times 24 bits
    // overflows 32, and 0xFFFFFFF0 is negative when read as signed. Cutting one byte removes
    // padding alone, and that is refused as well.
    const Case cases[] = {
        {"last row's padding missing", good.first(good.size() - 1)},
        {"half the pixels missing", good.first(54 + 24)},
        {"headers only", good.first(54)},
        {"headers cut short", good.first(30)},
        {"signature only", good.first(2)},
        {"pixel offset past the end", field(10, quint32(good.size()) + 10)},
        {"pixel offset far past the end", field(10, 0xFFFFFFF0u)},
        {"pixel offset inside the headers", field(10, 20)},
        {"zero width", field(18, 0)},
        {"negative width", field(18, quint32(-5))},
        {"zero height", field(22, 0)},
        {"huge width", field(18, 100000)},
        {"huge height", field(22, 100000)},
        {"huge top-down height", field(22, quint32(-100000))},
        {"lowest height", field(22, quint32(INT_MIN))},
        {"widest width", field(18, 0x7FFFFFFF)},
        {"rows times stride past 32 bits", with([](QByteArray& b) {
             Put32(b, 18, 16384);
             Put32(b, 22, 16384);
         })},
        {"header size larger than the file", field(14, 124)},
        {"header size no layout has", field(14, 200)},
        {"header size zero", field(14, 0)},
        {"V5 reserved field set",
         [] {
             QByteArray b = MakeBmp({4, 2, 24, 124});
             // The last four bytes of the 124-byte header, at 120 within it, are the reserved
             // field.
             Put32(b, 14 + 120, 7);
             return b;
         }()},
        {"no planes", with([](QByteArray& b) { Put16(b, 26, 0); })},
        {"bit count zero", with([](QByteArray& b) { Put16(b, 28, 0); })},
        {"run-length flag on 24 bits", field(30, 1)},
        {"not a bitmap", with([](QByteArray& b) { b[1] = 'X'; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodeUncompressedBmp(c.bytes).isNull());
        const QString path = Write(QStringLiteral("damaged.bmp"), c.bytes);
        EXPECT_TRUE(ReadUncompressedBmp(path).isNull());

        const QImage expected = QtDecode(c.bytes);
        // The capture starts after the direct decodes, so the lines counted below belong to the
        // LoadImageFile call.
        test::LogCapture log;
        const QImage image = LoadImageFile(path);
        // Qt's reader leaves the rows a short file lacks as they were
        // allocated, so only the shape is compared there.
        EXPECT_EQ(image.isNull(), expected.isNull());
        EXPECT_EQ(image.size(), expected.size());
        const QStringList lines = log.Lines("q5.skin");
        if (expected.isNull()) {
            // This has to be fatal, because front() on an empty list is undefined.
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.front().contains(path)) << lines.front().toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST_F(BmpDecoder, BuiltSkinPicturesDecodeIdenticallyOnBothPaths)
{
    const QDir skins(QStringLiteral(Q5_BIN_DIR "/skins"));
    const QStringList pictures = skins.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    // Without this check a missing or empty skin directory would give an empty list, and the loop
    // would pass without comparing anything.
    ASSERT_TRUE(pictures.contains(QStringLiteral("main_normal.bmp"))) << skins.path().toStdString();
    for (const QString& name : pictures) {
        SCOPED_TRACE(name.toStdString());
        QFile file(skins.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The skin generator writes only layouts the quick decoder takes.
        const QImage fast = ReadUncompressedBmp(file.fileName());
        ASSERT_FALSE(fast.isNull());
        EXPECT_TRUE(SameImage(fast, QtDecode(bytes)));
    }
}

} // namespace
