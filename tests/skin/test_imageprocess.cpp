// The picture routines of the skin engine: position records, picture files,
// window shapes from masks and state-image cutting.
#include "skin/imageprocess.h"

#include "platform/platformtest.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

using namespace q5;

namespace {

// ---------------------------------------------------------------------------
// Position records

struct ParseCase
{
    const char* value;
    const char* name;
    // Holds left, top, right and bottom, while the record gives left, top, width and height:
    // 10,20,30,40 becomes {10, 20, 40, 60}.
    ButtonInfo::Rect rect;
    const char* text;
    int flag;
};

TEST(ParseButtonInfo, Table)
{
    // In the rows with a comma the text is the next-to-last field, wherever that falls: "5,6,7,8"
    // has the text "7", which is also its top. Missing numbers count as 0, so there the right edge
    // is 6 + 8 = 14 and the bottom 7 + 0 = 7. In the saturating row the sum INT_MAX + 5 stops at
    // INT_MAX too.
    const ParseCase cases[] = {
        {"Apply,10,20,30,40,Apply now,TRUE", "Apply", {10, 20, 40, 60}, "Apply now", 1},
        {"Apply,10,20,30,40,Apply now,FALSE", "Apply", {10, 20, 40, 60}, "Apply now", 0},
        // The name is not optional: the first number becomes it.
        {"5,6,7,8", "5", {6, 7, 14, 7}, "7", 0},
        // "TRUE" anywhere after the first comma sets the flag.
        {"Ok,1,2,3,4,TRUE story,FALSE", "Ok", {1, 2, 4, 6}, "TRUE story", 1},
        // ... but not in the name.
        {"TRUE,1,2,3,4,x,y", "TRUE", {1, 2, 4, 6}, "x", 0},
        // The flag is case-sensitive, as a plain substring search is.
        {"Ok,1,2,3,4,x,true", "Ok", {1, 2, 4, 6}, "x", 0},
        {"", "", {0, 0, 0, 0}, "", 0},
        {"NoComma", "", {0, 0, 0, 0}, "NoComma", 0},
        {"Btn,10,20", "Btn", {10, 20, 10, 20}, "10", 0},
        {"Btn,1,2,3,4,,TRUE", "Btn", {1, 2, 4, 6}, "", 1},
        // Reading stops at the first field that is no number.
        {"Btn,1,x,3,4,T,F", "Btn", {1, 0, 1, 0}, "T", 0},
        // Blanks may precede a number but not a comma.
        {" Btn , 3, 4,5,6,Text,x", " Btn ", {3, 4, 8, 10}, "Text", 0},
        {"Btn,3 ,4,5,6,Text,x", "Btn", {3, 0, 3, 0}, "Text", 0},
        {"Btn,-5,+7,10,10,T,TRUE", "Btn", {-5, 7, 5, 17}, "T", 1},
        // Numbers beyond 32 bits saturate instead of wrapping.
        {"Btn,99999999999,0,5,5,T,F", "Btn", {INT_MAX, 0, INT_MAX, 5}, "T", 0},
    };
    for (const ParseCase& c : cases) {
        // The trace names the record in a failure message, as all rows share the same checks.
        SCOPED_TRACE(c.value);
        const ButtonInfo info = ParseButtonInfo(QString::fromUtf8(c.value));
        EXPECT_EQ(info.name, QString::fromUtf8(c.name));
        EXPECT_EQ(info.rect, c.rect);
        EXPECT_EQ(info.text, QString::fromUtf8(c.text));
        EXPECT_EQ(info.flag, c.flag);
    }
}

TEST(ParseButtonInfo, CutsLongNameAndTextToTheRecord)
{
    // Both strings are longer than the record holds, so both must be cut.
    const QString name(60, u'n');
    const QString text(150, u't');
    const ButtonInfo info =
        ParseButtonInfo(name + QStringLiteral(",1,2,3,4,") + text + QStringLiteral(",TRUE"));
    EXPECT_EQ(info.name, QString(ButtonInfo::kMaxName, u'n'));
    EXPECT_EQ(info.text, QString(ButtonInfo::kMaxText, u't'));
    // The numbers and the flag stand after the overlong name, and the flag after the overlong text
    // too. Cutting the stored strings must not shift where they are read.
    EXPECT_EQ(info.rect, (ButtonInfo::Rect{1, 2, 4, 6}));
    EXPECT_EQ(info.flag, 1);

    // A cut never leaves half a surrogate pair behind.
    const QString emoji = QString(38, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji is one character of two UTF-16 units, so the name has 40 units. The pair goes as a
    // whole and 38 letters remain.
    EXPECT_EQ(ParseButtonInfo(emoji + QStringLiteral(",1,2,3,4,t,f")).name, QString(38, u'a'));
}

// ---------------------------------------------------------------------------
// Window shapes

QImage WhiteImage(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    // A new QImage holds undefined pixels, so it has to be filled before use.
    image.fill(Qt::white);
    return image;
}

// Black shape on white, that is, inside on outside. Without a pen the ellipse stays within its
// rectangle, and without antialiasing there are no grey pixels at the rim. Disc(41, 3) spans
// columns and rows 3 to 37.
QImage Disc(int size, int inset)
{
    QImage image = WhiteImage(size, size);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(inset, inset, size - 2 * inset, size - 2 * inset));
    return image;
}

// Paints a white disc over the middle third of a black one. For size 60 the hole's rectangle
// starts at 20 and is 20 pixels wide and high.
QImage Ring(int size)
{
    QImage image = Disc(size, 2);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(size / 3, size / 3, size / 3, size / 3));
    return image;
}

// Inside pixels of the mask found the slow way: every pixel that is not
// pure white.
QRegion ReferenceRegion(const QImage& mask)
{
    // Adds one-pixel rectangles and lets QRegion merge them. The alpha byte is masked off, so only
    // the colour decides.
    QRegion region;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if ((mask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                region += QRect(x, y, 1, 1);
    return region;
}

// The runs of one row: [left, right) pairs, in order.
std::vector<std::pair<int, int>> RowRuns(const QRegion& region, int y, int width)
{
    // Probes the region pixel by pixel, so the result doesn't depend on how the region is split
    // into rectangles. The right end is exclusive: pixel 2 alone gives {2, 3}.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < width;) {
        if (!region.contains(QPoint(x, y))) {
            ++x;
            continue;
        }
        const int x0 = x;
        // The width check also closes a run that reaches the right edge.
        while (x < width && region.contains(QPoint(x, y)))
            ++x;
        runs.emplace_back(x0, x);
    }
    return runs;
}

std::vector<std::pair<int, int>> ImageRuns(const QImage& mask, int y)
{
    // The same walk as RowRuns, but over the mask's own pixels, so the two lists can be compared
    // directly. pixel() looks colours up in the colour table, which makes this work for one-bit
    // and indexed masks too.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < mask.width();) {
        if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
            ++x;
            continue;
        }
        const int x0 = x;
        // The bound is tested first, because pixel() must not be asked for a column past the edge.
        while (x < mask.width() && (mask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
            ++x;
        runs.emplace_back(x0, x);
    }
    return runs;
}

struct MaskCase
{
    const char* name;
    // A function instead of a finished image, so a mask is built when its case runs.
    std::function<QImage()> make;
    // Checked for every row: how many runs the region has there.
    std::function<void(const QImage&, const QRegion&, int y)> row;
};

TEST(RegionFromMask, MasksOfKnownShapes)
{
    test::EnsureGuiApplication();
    const MaskCase cases[] = {
        {"disc: one run per row spanning the chord", [] { return Disc(41, 3); },
         [](const QImage& mask, const QRegion& region, int y) {
             const auto runs = ImageRuns(mask, y);
             // Guards the test picture itself: a disc has one run in a row, or none above and
             // below it. A fatal assertion leaves only this lambda, not the whole test.
             ASSERT_LE(runs.size(), 1u);
             EXPECT_EQ(RowRuns(region, y, mask.width()), runs);
         }},
        {"ring: two runs on the rows through the hole", [] { return Ring(60); },
         [](const QImage& mask, const QRegion& region, int y) {
             // The hole covers rows 20..39; its first and last rows may be
             // too thin to split the ring.
             const auto runs = RowRuns(region, y, mask.width());
             // Rows 20, 21, 38 and 39 fall in neither branch, because the hole may be too narrow
             // there to give a sure count.
             if (y >= 22 && y < 38) {
                 EXPECT_EQ(runs.size(), 2u);
             } else if (y < 20 || y >= 40) {
                 EXPECT_LE(runs.size(), 1u);
             }
         }},
        {"near white is inside",
         [] {
             QImage image = WhiteImage(5, 3);
             // One step below white in a single channel is enough to be inside when the tolerance
             // is 0.
             image.setPixel(2, 1, qRgb(254, 255, 255));
             image.setPixel(4, 2, qRgb(255, 255, 254));
             return image;
         },
         [](const QImage&, const QRegion& region, int y) {
             // Indexed by row, so the list needs as many entries as the mask has rows.
             const std::vector<std::pair<int, int>> expected[] = {{}, {{2, 3}}, {{4, 5}}};
             EXPECT_EQ(RowRuns(region, y, 5), expected[y]);
         }},
        {"runs touching both edges",
         [] {
             // Row 0 has the runs {0, 2} and {5, 7}, row 1 has {0, 3} and {4, 7}. The last run in
             // both rows ends at the width, with no white pixel after it to close it.
             QImage image = WhiteImage(7, 2);
             for (int x : {0, 1, 5, 6})
                 image.setPixel(x, 0, qRgb(0, 0, 0));
             for (int x : {0, 1, 2, 4, 5, 6})
                 image.setPixel(x, 1, qRgb(0, 0, 0));
             return image;
         },
         [](const QImage& mask, const QRegion& region, int y) {
             EXPECT_EQ(RowRuns(region, y, 7), ImageRuns(mask, y));
         }},
        {"24-bit mask", [] { return Disc(20, 1).convertToFormat(QImage::Format_RGB888); },
         [](const QImage& mask, const QRegion& region, int y) {
             EXPECT_EQ(RowRuns(region, y, mask.width()), ImageRuns(mask, y));
         }},
        // The skins' own masks are one bit a pixel and are read as stored.
        {"one bit a pixel, first pixel in the high bit",
         [] { return Disc(20, 1).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither); },
         [](const QImage& mask, const QRegion& region, int y) {
             // Twenty pixels take two bytes and half of a third, so the unused bits at the end of
             // a row must not turn into pixels.
             EXPECT_EQ(RowRuns(region, y, mask.width()), ImageRuns(mask, y));
         }},
        {"one bit a pixel, first pixel in the low bit",
         [] { return Disc(20, 1).convertToFormat(QImage::Format_MonoLSB, Qt::ThresholdDither); },
         [](const QImage& mask, const QRegion& region, int y) {
             // The same disc with the bits of a byte in the opposite order. Reading them the wrong
             // way round would mirror each group of eight pixels.
             EXPECT_EQ(RowRuns(region, y, mask.width()), ImageRuns(mask, y));
         }},
        {"a colour table, with an index past its end that reads as black",
         [] {
             QImage image(9, 3, QImage::Format_Indexed8);
             // White appears twice, at 0 and 2, so a pixel has to be judged by its colour and not
             // by its index.
             image.setColorTable({qRgb(255, 255, 255), qRgb(40, 40, 40), qRgb(255, 255, 255)});
             image.fill(0);
             image.setPixel(1, 0, 1);
             // Index 2 is white as well, so this pixel stays outside and row 1 has no runs.
             image.setPixel(3, 1, 2);
             for (int x : {5, 6, 8})
                 image.scanLine(2)[x] = 7; // setPixel refuses it
             return image;
         },
         [](const QImage&, const QRegion& region, int y) {
             // Pixels 5 and 6 join into {5, 7}, and 8 stands alone as {8, 9}.
             const std::vector<std::pair<int, int>> expected[] = {{{1, 2}}, {}, {{5, 7}, {8, 9}}};
             EXPECT_EQ(RowRuns(region, y, 9), expected[y]);
         }},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage mask = c.make();
        // With a white key and no tolerance, only pure white is outside, which is the same rule as
        // in ReferenceRegion.
        const std::optional<QRegion> region = RegionFromMask(mask, 0xFFFFFF, 0);
        ASSERT_TRUE(region.has_value());
        // The exclusive-or holds the pixels that are in one region but not in the other, so empty
        // means both cover the same area.
        EXPECT_TRUE((*region ^ ReferenceRegion(mask)).isEmpty());
        for (int y = 0; y < mask.height(); ++y)
            c.row(mask, *region, y);
    }
}

TEST(RegionFromMask, AllWhiteIsEmptyButPresentAndNoImageIsNone)
{
    test::EnsureGuiApplication();
    // A mask without inside pixels still gives a region, an empty one. A null image gives no
    // region at all, so a caller can tell the two apart.
    const std::optional<QRegion> blank = RegionFromMask(WhiteImage(30, 20));
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->isEmpty());
    EXPECT_FALSE(RegionFromMask(QImage()).has_value());
}

TEST(RegionFromMask, ThousandsOfRunsGiveTheSameRegionAsOneUnion)
{
    // A checkerboard: every row has 100 runs and no row repeats the one
    // above it, so nothing merges: 3000 separate rectangles.
    QImage mask = WhiteImage(200, 30);
    QRegion reference;
    for (int y = 0; y < mask.height(); ++y) {
        // Odd rows start one pixel further right, which keeps equal pixels from lining up between
        // neighbouring rows.
        for (int x = y % 2; x < mask.width(); x += 2) {
            mask.setPixel(x, y, qRgb(0, 0, 0));
            reference += QRect(x, y, 1, 1);
        }
    }
    // Makes sure the reference really has 100 x 30 separate rectangles; otherwise the test would
    // not exercise a large number of runs.
    ASSERT_EQ(reference.rectCount(), 3000);
    const std::optional<QRegion> region = RegionFromMask(mask);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE((*region ^ reference).isEmpty());
    // Stricter than the check above: equality compares the stored rectangles, not just the area
    // they cover.
    EXPECT_EQ(*region, reference);
}

TEST(RegionFromMask, MergedRowsAreTheRegionQtWouldBuild)
{
    // Rows that repeat become one taller rectangle, exactly as uniting the
    // runs one by one does, so the regions compare equal.
    const QImage mask = Disc(64, 4);
    // Near the middle of the disc neighbouring rows have the same chord, so there are rows to
    // merge.
    const std::optional<QRegion> region = RegionFromMask(mask);
    ASSERT_TRUE(region.has_value());
    const QRegion reference = ReferenceRegion(mask);
    EXPECT_EQ(*region, reference);
    EXPECT_EQ(region->rectCount(), reference.rectCount());
}

TEST(RegionFromMask, KeyAndToleranceBytesFollowTheBitmapsByteOrder)
{
    struct Row
    {
        std::uint32_t key;
        std::uint32_t tolerance;
        QRgb pixel;
        // True if the pixel belongs to the shape, which means that it does not match the key.
        bool inside;
    };
    // For key 0x10 and tolerance 0x05 a byte matches from 0x10 to 0x15. So 0x15 is keyed out,
    // while 0x16 is one too high and 0x0F one too low, and a single byte out of range puts the
    // pixel inside. 0xF0 + 0x20 would be 0x110 and is capped at 0xFF; wrapped to 0x10 it would no
    // longer match white.
    const Row rows[] = {
        // The key's low byte meets the pixel's blue byte: 0x0000FF keys out
        // pure blue, not red.
        {0x0000FF, 0, qRgb(0, 0, 255), false},
        {0x0000FF, 0, qRgb(255, 0, 0), true},
        // The box reaches from the key up by the tolerance, per byte.
        {0x101010, 0x050505, qRgb(0x12, 0x15, 0x10), false},
        {0x101010, 0x050505, qRgb(0x12, 0x16, 0x10), true},
        {0x101010, 0x050505, qRgb(0x0F, 0x12, 0x12), true},
        // Bounds stop at 255 instead of wrapping round.
        {0xF0F0F0, 0x202020, qRgb(0xFF, 0xFF, 0xFF), false},
        {0xF0F0F0, 0x202020, qRgb(0x00, 0xFF, 0xFF), true},
        // The top byte of key and pixel takes no part.
        {0xFFFFFFFF, 0, qRgba(255, 255, 255, 0), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "key " << r.key << " tolerance " << r.tolerance << " pixel " << r.pixel);
        // One pixel is enough, and this format keeps the alpha byte that the last row needs.
        QImage mask(1, 1, QImage::Format_ARGB32);
        mask.setPixel(0, 0, r.pixel);
        const std::optional<QRegion> region = RegionFromMask(mask, r.key, r.tolerance);
        ASSERT_TRUE(region.has_value());
        EXPECT_EQ(region->contains(QPoint(0, 0)), r.inside);
    }
}

// ---------------------------------------------------------------------------
// Picture files

// A GIF encoder small enough to trust: two colours, every pixel a literal
// LZW code, the table cleared before it would grow past 3-bit codes.
QByteArray SolidGif(int w, int h, QRgb colour)
{
    QByteArray out("GIF89a");
    // GIF stores sizes as 16-bit values with the low byte first.
    const auto le16 = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    le16(w);
    le16(h);
    out.append(char(0x80)); // global table of 2 colours
    out.append(char(0));
    out.append(char(0));
    // The wanted colour is entry 0 of the table, so all pixels are written as code 0. The black
    // entry after it just fills the table to two.
    out.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    out.append(char(0)).append(char(0)).append(char(0));
    out.append(char(0x2C));
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    out.append(char(0));
    out.append(char(2)); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs 3-bit codes from the low end and passes on whole bytes. The codes 4, 0, 0 make 9 bits:
    // byte 0x04 goes out and one bit stays for the next code.
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    constexpr int kClear = 4;
    constexpr int kEnd = 5;
    // A clear before every second pixel leaves the decoder room for just one new table entry, so
    // codes stay 3 bits wide. A 5 x 4 picture takes 10 clears, 20 pixels and the end code: 31
    // codes or 93 bits.
    for (int i = 0; i < w * h; ++i) {
        if (i % 2 == 0)
            put(kClear);
        put(0);
    }
    put(kEnd);
    // Writes the bits that don't fill a byte. Of 93 bits 5 are left over, so the data comes to 12
    // bytes.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // The length in front of a data block is one byte, so a block holds at most 255 bytes.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    // A block of length zero ends the picture data.
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

class PictureFiles : public testing::Test
{
protected:
    // Runs once before the first test of this group, so the tests don't have to set up the
    // application themselves.
    static void SetUpTestSuite() { test::EnsureGuiApplication(); }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // The format is passed separately from the name, which lets a test write PNG data into a file
    // named .bmp.
    QString Save(const char* name, const char* format, QRgb colour)
    {
        QImage image(13, 7, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = Path(name);
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }

    QString Write(const char* name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dir;
};

TEST_F(PictureFiles, DecodesEveryFormatTheSkinsUse)
{
    // Three different channel values, so swapped channels would show.
    const QRgb colour = qRgb(200, 40, 90);
    struct Row
    {
        QString path;
        QSize size;
        int slack; // JPEG is lossy
    };
    const Row rows[] = {
        {Save("p.png", "PNG", colour), QSize(13, 7), 0},
        {Save("p.bmp", "BMP", colour), QSize(13, 7), 0},
        {Save("p.jpg", "JPEG", colour), QSize(13, 7), 8},
        {Write("p.gif", SolidGif(5, 4, colour)), QSize(5, 4), 0},
        // The content decides, not the name.
        {Save("png-named.bmp", "PNG", colour), QSize(13, 7), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const QImage image = LoadImageFile(row.path);
        // Fatal, because the pixel checks below need a picture.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), row.size);
        // Pictures from all these formats come back in one pixel layout, the GIF with its colour
        // table included.
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        // The last pixel shows that decoding got to the end and not just through the first rows.
        const QRgb p = image.pixel(image.width() - 1, image.height() - 1);
        // A slack of 0 demands the exact value; only the JPEG row may be off, by up to 8 per
        // channel.
        EXPECT_NEAR(qRed(p), qRed(colour), row.slack);
        EXPECT_NEAR(qGreen(p), qGreen(colour), row.slack);
        EXPECT_NEAR(qBlue(p), qBlue(colour), row.slack);
    }
}

TEST_F(PictureFiles, BadFilesGiveANullPictureAndALogLineNamingThem)
{
    struct Row
    {
        QString path;
        // Words that the log line has to contain besides the path.
        const char* reason;
    };
    // The truncated PNG is its 8-byte signature and two zero bytes. The explicit length of 10
    // keeps those zeros, where a plain C string would end.
    const Row rows[] = {
        {Path("missing.bmp"), "no such file"},
        {Write("garbage.bmp", QByteArray("this is not a picture at all")), ""},
        {Write("truncated.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)), ""},
        {Write("empty.jpg", QByteArray()), ""},
        // A missing skin key leaves the skin folder itself as the path.
        {m_dir.path() + u'/', "not a file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // A new capture for each row, started before the load, so lines from earlier rows are not
        // counted.
        test::LogCapture log;
        EXPECT_TRUE(LoadImageFile(row.path).isNull());
        const QStringList lines = log.Lines("q5.skin");
        // Exactly one line for a failure. Being fatal, it also protects the front() calls below
        // from an empty list.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().contains(row.path)) << lines.front().toStdString();
        EXPECT_TRUE(lines.front().contains(QString::fromUtf8(row.reason))) << lines.front().toStdString();
    }
}

// ---------------------------------------------------------------------------
// State-image cutting

QPixmap Gradient(int w, int h)
{
    // Red and green hold the pixel's own column and row, so a cut piece shows where it came from.
    // The constant blue tells picture pixels from black filling.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 77));
    return QPixmap::fromImage(image);
}

TEST(CopyBitmapRect, CutsThePieceAtTheRectangle)
{
    // QPixmap needs the application object, so it must exist before the first pixmap is made.
    test::EnsureGuiApplication();
    QPixmap target;
    // The numbers are left, top, right and bottom, with right and bottom exclusive: 40 - 10 = 30
    // wide and 35 - 20 = 15 high.
    ASSERT_TRUE(CopyBitmapRect(target, Gradient(100, 80), 10, 20, 40, 35));
    ASSERT_EQ(target.size(), QSize(30, 15));
    const QImage cut = target.toImage();
    EXPECT_EQ(cut.pixel(0, 0) & 0xFFFFFF, qRgb(10, 20, 77) & 0xFFFFFF);
    // The last pixel of the piece comes from column 10 + 29 = 39 and row 20 + 14 = 34.
    EXPECT_EQ(cut.pixel(29, 14) & 0xFFFFFF, qRgb(39, 34, 77) & 0xFFFFFF);
}

TEST(CopyBitmapRect, OffThePictureIsBlackAndTheSizeIsKept)
{
    test::EnsureGuiApplication();
    QPixmap target;
    // The rectangle sticks out by 5 rows at the top and 10 columns at the right of a 50 x 50
    // picture, yet the piece is the full 20 x 10.
    ASSERT_TRUE(CopyBitmapRect(target, Gradient(50, 50), 40, -5, 60, 5));
    ASSERT_EQ(target.size(), QSize(20, 10));
    const QImage cut = target.toImage();
    // Row 5 of the piece is row 0 of the picture, the first one that exists. Row 4 would be row
    // -1, and column 15 would be column 55.
    EXPECT_EQ(cut.pixel(0, 5) & 0xFFFFFF, qRgb(40, 0, 77) & 0xFFFFFF);
    EXPECT_EQ(cut.pixel(0, 4) & 0xFFFFFF, 0u);  // above the picture
    EXPECT_EQ(cut.pixel(15, 7) & 0xFFFFFF, 0u); // right of it
}

TEST(CopyBitmapRect, NullSourceLeavesTheTargetAndEmptyRectangleClearsIt)
{
    test::EnsureGuiApplication();
    QPixmap target = Gradient(4, 4);
    // A null source is reported as a failure and the old target survives, unlike the empty
    // rectangles below, which succeed and clear it.
    EXPECT_FALSE(CopyBitmapRect(target, QPixmap(), 0, 0, 2, 2));
    EXPECT_EQ(target.size(), QSize(4, 4));

    // A missing position record is an all-zero rectangle.
    EXPECT_TRUE(CopyBitmapRect(target, Gradient(10, 10), 0, 0, 0, 0));
    EXPECT_TRUE(target.isNull());
    // Filled again, so that the next call has something to clear.
    target = Gradient(4, 4);
    // Right is less than left here, a width of -3. That counts as empty too, even with a height of
    // 4.
    EXPECT_TRUE(CopyBitmapRect(target, Gradient(10, 10), 5, 5, 2, 9));
    EXPECT_TRUE(target.isNull());
}

} // namespace
