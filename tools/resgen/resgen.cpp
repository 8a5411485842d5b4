// Draws the pictures compiled into the program: the loading animation, the two
// arrow bitmaps of the event lists and the program icon. The output is
// deterministic, so regenerating gives the same files unless the drawing
// changes; see README.md.

#include "gifwriter.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

const QColor kPurpleLight(0xB7, 0x22, 0x86);
const QColor kPurpleDark(0x4F, 0x18, 0x80);
const QColor kPanel(0x1A, 0x1A, 0x20);
const QColor kPanelEdge(0x2E, 0x2E, 0x38);

QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// One frame of the spinner: twelve spokes on a dark rounded plate; the spoke
// at `head` is brightest and the ones behind it fade into the plate.
QImage SpinnerFrame(int head)
{
    constexpr int kSize = 92;
    constexpr int kSpokes = 12;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPanelEdge, 2));
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(1, 1, kSize - 2, kSize - 2), 16, 16);

    p.translate(kSize / 2.0, kSize / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        const int age = (head - i + kSpokes) % kSpokes; // 0 = the head
        QColor colour;
        if (age == 0)
            colour = kPurpleLight;
        else if (age < 6)
            colour = Mix(kPurpleLight, kPurpleDark, age / 5.0);
        else
            colour = Mix(kPurpleDark, kPanelEdge, (age - 5) / 6.0);
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -17), QPointF(0, -32));
        p.restore();
    }
    return image;
}

// 13 x 13, 24-bit, a white arrow on black; pointing down when `down`.
QImage Arrow(bool down)
{
    QImage image(13, 13, QImage::Format_RGB888);
    image.fill(Qt::black);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 1; y <= 5; ++y)
        for (int x = 5; x <= 7; ++x)
            image.setPixel(x, y, white);
    for (int row = 0; row < 6; ++row) {
        const int half = 5 - row;
        for (int x = 6 - half; x <= 6 + half; ++x)
            image.setPixel(x, 6 + row, white);
    }
    return down ? image : image.mirrored(false, true);
}

// A mouse seen from above: dark body with a purple rim, two buttons split
// down the middle, a purple wheel and the two thumb buttons. Drawn on a
// 256-unit grid and scaled, so each size of the desktop's icon theme is drawn
// rather than shrunk.
QImage Icon(int size = 256)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (size != 256)
        p.scale(size / 256.0, size / 256.0);

    QPainterPath body;
    body.moveTo(128, 16);
    body.cubicTo(196, 16, 206, 80, 204, 132);
    body.cubicTo(202, 196, 180, 240, 128, 240);
    body.cubicTo(76, 240, 54, 196, 52, 132);
    body.cubicTo(50, 80, 60, 16, 128, 16);

    QLinearGradient fill(QPointF(0, 16), QPointF(0, 240));
    fill.setColorAt(0, QColor(0x34, 0x34, 0x3E));
    fill.setColorAt(1, QColor(0x10, 0x10, 0x15));
    p.setPen(QPen(kPurpleLight, 7));
    p.setBrush(fill);
    p.drawPath(body);

    // The seam between the buttons and the palm, and the split of the buttons.
    p.setPen(QPen(kPurpleDark, 5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath seam;
    seam.moveTo(58, 108);
    seam.quadTo(128, 126, 198, 108);
    p.setBrush(Qt::NoBrush);
    p.drawPath(seam);
    p.drawLine(QPointF(128, 20), QPointF(128, 117));

    // Wheel over the split.
    p.setPen(QPen(kPurpleDark, 3));
    p.setBrush(kPurpleLight);
    p.drawRoundedRect(QRectF(117, 42, 22, 46), 11, 11);
    p.setPen(QPen(QColor(0x6A, 0x12, 0x4E), 2));
    for (int y = 52; y <= 78; y += 8)
        p.drawLine(QPointF(121, y), QPointF(135, y));

    // Thumb buttons on the left flank.
    p.setPen(Qt::NoPen);
    p.setBrush(kPurpleDark);
    p.drawRoundedRect(QRectF(58, 136, 12, 26), 5, 5);
    p.drawRoundedRect(QRectF(58, 168, 12, 26), 5, 5);

    // A chevron on the palm as the maker's mark.
    QRadialGradient glow(QPointF(128, 178), 34);
    glow.setColorAt(0, kPurpleLight);
    glow.setColorAt(1, kPurpleDark);
    p.setPen(QPen(QBrush(glow), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevron;
    chevron.moveTo(104, 164);
    chevron.lineTo(128, 188);
    chevron.lineTo(152, 164);
    p.drawPath(chevron);
    return image;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "resgen: cannot create %s\n", argv[1]);
        return 1;
    }

    std::vector<q5::gif::GifFrame> frames;
    for (int head = 0; head < 12; ++head)
        frames.push_back({SpinnerFrame(head), 10});

    bool ok = WriteBytes(out.filePath(QStringLiteral("loading.gif")), q5::gif::EncodeGif(frames));
    ok = Arrow(true).save(out.filePath(QStringLiteral("arrow_press.png"))) && ok;
    ok = Arrow(false).save(out.filePath(QStringLiteral("arrow_release.png"))) && ok;
    ok = Icon().save(out.filePath(QStringLiteral("icon.png"))) && ok;
    // The sizes the desktop's hicolor theme looks for; 256 is icon.png.
    ok = out.mkpath(QStringLiteral("hicolor")) && ok;
    for (const int size : {16, 24, 32, 48, 64, 128})
        ok = Icon(size).save(out.filePath(QStringLiteral("hicolor/%1x%1.png").arg(size))) && ok;
    if (!ok) {
        std::fprintf(stderr, "resgen: writing into %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
