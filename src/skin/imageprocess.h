#pragma once

#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The picture routines every skinned window is built from: position records
// of the skin files, picture loading, state-image cutting and window shapes.

Q_DECLARE_LOGGING_CATEGORY(lcSkin)

namespace q5 {

// One control's position record from a skin file.
struct ButtonInfo
{
    // The record keeps at most this many UTF-16 units; longer fields are cut.
    static constexpr qsizetype kMaxName = 39;
    static constexpr qsizetype kMaxText = 99;

    // Window client coordinates; right and bottom are exclusive.
    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;

        int width() const { return right - left; }
        int height() const { return bottom - top; }
        QRect toQRect() const { return QRect(left, top, width(), height()); }
        bool operator==(const Rect&) const = default;
    };

    QString name;
    Rect rect;
    QString text;
    int flag = 0;
};

// "name, x, y, width, height, ..., text, last field". The name is whatever
// precedes the first comma, so a value of bare numbers takes the first number
// as its name; missing numbers stay 0; the flag is 1 when "TRUE" occurs
// anywhere after the first comma. Never fails: an empty value gives an
// all-zero record.
ButtonInfo ParseButtonInfo(QStringView value);

// Decodes a BMP, JPEG, GIF or PNG file into an opaque 32-bit image; its size
// is the picture's size. A missing, unreadable or undecodable file is logged
// (naming the file and the reason) and gives a null image.
QImage LoadImageFile(const QString& path);
// The same, in the format the file holds: for a mask, whose one bit a pixel
// would otherwise become four bytes a pixel only to be read once.
QImage ReadImageFile(const QString& path);

// The shape of a window: every pixel whose colour lies outside the key's
// tolerance box is inside. Key and tolerance are 0x00BBGGRR values compared
// byte by byte with the pixel as a 32-bit bitmap stores it (blue, green,
// red), so the key's red byte meets the pixel's blue one; the skins only use
// white, where that makes no difference. Null mask: no region.
std::optional<QRegion> RegionFromMask(const QImage& mask, std::uint32_t keyColour = 0xFFFFFF,
                                      std::uint32_t tolerance = 0);

// Makes `target` the (right - left) x (bottom - top) piece of `source` at
// (left, top); parts outside the source come out black, and an empty
// rectangle gives a null target. A null source leaves `target` as it was
// and returns false.
bool CopyBitmapRect(QPixmap& target, const QPixmap& source, int left, int top, int right, int bottom);

} // namespace q5
