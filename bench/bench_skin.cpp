// The skin engine's costs at window creation: decoding the main picture,
// turning the mask picture into the window's shape, and the whole set-up of a
// skinned window (load the pictures, cut every button's four looks, shape the
// window).
//
// The mask is the main window's from the built skin set when there is one
// (bin/skins/skin_main.ini), else a 900 x 600 rounded window made here.
#include "skin/bitmapbtn.h"
#include "skin/imageprocess.h"
#include "skin/skinwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace q5;

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 600;
constexpr int kButtons = 40;

QImage RoundedMask()
{
    QImage mask(kWidth, kHeight, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 40, 40);
    // A tab on the right edge and a notch at the top, as skins have.
    shape.addRoundedRect(QRectF(kWidth - 60, 200, 60, 160), 20, 20);
    painter.drawPath(shape.subtracted([] {
        QPainterPath notch;
        notch.addEllipse(QRectF(kWidth / 2 - 50, -30, 100, 60));
        return notch;
    }()));
    return mask;
}

// The built main-window mask when the skin set is there.
QImage MainWindowMask(QString* source)
{
    const QString skins = QStringLiteral(Q5_BIN_DIR "/skins/");
    if (QFile::exists(skins + QStringLiteral("skin_main.ini"))) {
        SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
        const QImage mask = SkinSetup(QStringLiteral("skin_main"))
                                .LoadImage(QStringLiteral("Screen"), QStringLiteral("Mask"));
        SetSkinProgramFolder(QString());
        if (!mask.isNull()) {
            *source = skins + QStringLiteral("skin_main.ini");
            return mask;
        }
    }
    *source = QStringLiteral("synthetic rounded window");
    return RoundedMask();
}

void BM_RegionFromMask(benchmark::State& state)
{
    QString source;
    const QImage mask = MainWindowMask(&source);
    state.SetLabel(QStringLiteral("%1x%2 %3").arg(mask.width()).arg(mask.height()).arg(source).toStdString());
    int rects = 0;
    for (auto _ : state) {
        const std::optional<QRegion> region = RegionFromMask(mask);
        rects = region->rectCount();
        benchmark::DoNotOptimize(rects);
    }
    state.counters["rects"] = rects;
}
BENCHMARK(BM_RegionFromMask)->Unit(benchmark::kMillisecond);

// Qt's reader alone, as LoadImageFile read every picture before the quick
// bitmap path: the yardstick of BM_LoadMainPicture.
QImage LoadWithQtReader(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.format() != QImage::Format_RGB32)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    return image;
}

// The main window's picture from the built skin set (760 x 480, 24 bits):
// LoadImageFile, and Qt's reader on the same file.
void BM_LoadMainPicture(benchmark::State& state)
{
    const QString path = QStringLiteral(Q5_BIN_DIR "/skins/main_normal.bmp");
    if (!QFile::exists(path)) {
        state.SkipWithError("no built skin set");
        return;
    }
    const bool quick = state.range(0) == 1;
    state.SetLabel(quick ? "LoadImageFile" : "Qt reader");
    QSize size;
    for (auto _ : state) {
        const QImage image = quick ? LoadImageFile(path) : LoadWithQtReader(path);
        size = image.size();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = size.width() * size.height();
}
BENCHMARK(BM_LoadMainPicture)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// A skin folder with full-window pictures in one format and kButtons
// position records in a grid.
class BenchSkin
{
public:
    explicit BenchSkin(const char* format)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("skins"));
        const QString extension = QString::fromLatin1(format).toLower();
        QString ini = QStringLiteral("[Screen]\r\n");
        const char* keys[] = {"Main", "Over", "Down", "Disabled"};
        QRandomGenerator random(7);
        for (int k = 0; k < 4; ++k) {
            // Gradients with noise: photographic enough that the compressed
            // formats do real work.
            QImage picture(kWidth, kHeight, QImage::Format_RGB32);
            for (int y = 0; y < kHeight; ++y) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < kWidth; ++x)
                    line[x] = qRgb((x + k * 40) & 0xFF, (y + int(random.bounded(16))) & 0xFF, (x ^ y) & 0xFF);
            }
            const QString name = QString::fromLatin1(keys[k]).toLower() + u'.' + extension;
            picture.save(m_dir.path() + QStringLiteral("/skins/") + name, format);
            ini += QString::fromLatin1(keys[k]) + u'=' + name + QStringLiteral("\r\n");
        }
        RoundedMask().save(m_dir.path() + QStringLiteral("/skins/mask.bmp"), "BMP");
        ini += QStringLiteral("Mask=mask.bmp\r\n[BUTTONPOS]\r\n");
        for (int i = 1; i <= kButtons; ++i) {
            const int x = 20 + ((i - 1) % 8) * 105;
            const int y = 40 + ((i - 1) / 8) * 100;
            ini += QStringLiteral("%1=Button%1,%2,%3,95,28,Caption %1,FALSE\r\n").arg(i).arg(x).arg(y);
        }
        QFile file(m_dir.path() + QStringLiteral("/skins/skin_bench.ini"));
        file.open(QIODevice::WriteOnly);
        file.write(ini.toUtf8());
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

void BM_SkinWindowSetup(benchmark::State& state)
{
    static const char* const formats[] = {"BMP", "JPEG", "PNG"};
    const char* format = formats[state.range(0)];
    BenchSkin skin(format);
    SetSkinProgramFolder(skin.folder());
    state.SetLabel(std::string(format) + ", " + std::to_string(kButtons) + " buttons, shaped");
    for (auto _ : state) {
        CSkinWindow window(QStringLiteral("skin_bench"));
        window.LoadSkin();
        for (int i = 1; i <= kButtons; ++i)
            window.AddButton(QStringLiteral("BUTTONPOS"), i)->SetCaption(QStringLiteral("Caption"));
        window.FinishSkin();
        benchmark::DoNotOptimize(window.mask());
    }
    SetSkinProgramFolder(QString());
}
BENCHMARK(BM_SkinWindowSetup)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The main window of the built skin set as the program builds it: the eight
// pictures, the twenty controls and ten labels with their captions, the shape.
void BM_MainWindowSetup(benchmark::State& state)
{
    if (!QFile::exists(QStringLiteral(Q5_BIN_DIR "/skins/skin_main.ini"))) {
        state.SkipWithError("no built skin set");
        return;
    }
    SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
    const QString positions = QStringLiteral("BUTTONPOS");
    for (auto _ : state) {
        CSkinWindow window(QStringLiteral("skin_main"));
        window.LoadSkin();
        const QPixmap second[] = {
            window.Skin().LoadPicture(QStringLiteral("SCREEN"), QStringLiteral("Main_a")),
            window.Skin().LoadPicture(QStringLiteral("SCREEN"), QStringLiteral("Over_a")),
            window.Skin().LoadPicture(QStringLiteral("SCREEN"), QStringLiteral("Down_a"))};
        for (int i = 1; i <= 20; ++i)
            window.AddButton(positions, i)->SetCaption(window.String(QStringLiteral("STRING_MAIN"), i));
        for (int i = 0; i <= 9; ++i)
            window.AddButton(QStringLiteral("MOUSEBUTTONPOS"), i)
                ->SetCaption(QStringLiteral("Left click"), 2, 1);
        window.FinishSkin();
        benchmark::DoNotOptimize(second);
        benchmark::DoNotOptimize(window.mask());
    }
    SetSkinProgramFolder(QString());
}
BENCHMARK(BM_MainWindowSetup)->Unit(benchmark::kMillisecond);

} // namespace

Q5_BENCHMARK_WIDGETS_MAIN()
