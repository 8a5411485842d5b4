#include "contactsheet.h"

#include "paint.h"

#include <QImage>
#include <QPainter>

#include <cstdio>

namespace skingen {

namespace {

constexpr int kSheetWidth = 1640;
constexpr int kGap = 16;
constexpr int kLabel = 18;

struct Placed
{
    const Picture* picture;
    QPoint at;
};

} // namespace

bool WriteContactSheet(const SkinSet& set, const QString& path)
{
    // Shelf packing in file order, so the pictures of one window stay
    // together.
    std::vector<Placed> placed;
    int x = kGap;
    int y = kGap + 30;
    int shelf = 0;
    for (const Picture& p : set.pictures) {
        const QSize s = p.image.size();
        if (x + s.width() + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += shelf + kLabel + kGap;
            shelf = 0;
        }
        placed.push_back({&p, QPoint(x, y)});
        x += s.width() + kGap;
        shelf = std::max(shelf, s.height());
    }
    const int height = y + shelf + kLabel + kGap;

    QImage sheet(kSheetWidth, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x3A, 0x3A, 0x42));
    QPainter painter(&sheet);
    PaintText(painter, QRectF(kGap, 6, kSheetWidth - 2 * kGap, 24),
              QStringLiteral("Default skin set: %1 pictures").arg(set.pictures.size()), BakedFont(14, true),
              QColor(255, 255, 255));
    for (const Placed& p : placed) {
        const QImage& image = p.picture->image;
        painter.drawImage(p.at, image);
        painter.setPen(QColor(0x80, 0x80, 0x8C));
        painter.drawRect(QRect(p.at - QPoint(1, 1), image.size() + QSize(1, 1)));
        PaintText(painter,
                  QRectF(p.at.x(), p.at.y() + image.height() + 2, std::max(image.width(), 120), kLabel - 2),
                  p.picture->fileName, BakedFont(11), QColor(0xE0, 0xE0, 0xE8));
    }
    painter.end();
    if (!sheet.save(path, "PNG")) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace skingen
