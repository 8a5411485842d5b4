// A pointer move over the LED colour picker: find the cell under the pointer
// among its 229, move the frame, and repaint the two cells. The palette is
// made here with the default skin's layout (19 x 12 cells of 12 pixels at a
// 14-pixel pitch, and a wide "off" cell below), so the figure does not depend
// on a built skin set.
#include "dialogs/colordlg.h"
#include "skin/skinwindow.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace q5;

namespace {

constexpr int kColumns = 19;
constexpr int kRows = 12;
constexpr int kPitch = 14;
constexpr int kCell = 12;
constexpr int kLeft = 10;
constexpr int kTop = 30;

std::vector<QRect> PaletteCells()
{
    std::vector<QRect> cells;
    for (int k = 0; k < kColumns * kRows; ++k)
        cells.emplace_back(kLeft + (k % kColumns) * kPitch, kTop + (k / kColumns) * kPitch, kCell, kCell);
    cells.emplace_back(kLeft, kTop + kRows * kPitch + 4, kColumns * kPitch - 2, 18);
    return cells;
}

bool WritePalette(const QString& folder)
{
    if (!QDir(folder).mkpath(QStringLiteral("skins")))
        return false;
    const std::vector<QRect> cells = PaletteCells();
    QImage picture(kLeft * 2 + kColumns * kPitch - 2, cells.back().bottom() + 12, QImage::Format_RGB32);
    picture.fill(QColor(24, 24, 30));
    QPainter painter(&picture);
    QByteArray ini = "[Screen]\nMain=palette.bmp\n[BUTTON_INFO]\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QRect& r = cells[i];
        painter.fillRect(r, QColor::fromHsv(int(i * 360 / cells.size()), 200, 230));
        ini += QStringLiteral("%1=Cell%1,%2,%3,%4,%5,cell,FALSE\n")
                   .arg(i + 1)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .toUtf8();
    }
    painter.end();
    QFile file(folder + QStringLiteral("/skins/skin_color.ini"));
    return picture.save(folder + QStringLiteral("/skins/palette.bmp")) && file.open(QIODevice::WriteOnly) &&
           file.write(ini) == ini.size();
}

void MoveTo(QWindow* window, QPoint local)
{
    const QPointF global = window->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(local), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}

// One move from a cell to the next, through all 229 in turn, each followed by
// the repaint it asks for.
void BM_ColourDialogPointerMove(benchmark::State& state)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !WritePalette(folder.path())) {
        state.SkipWithError("cannot write the palette");
        return;
    }
    SetSkinProgramFolder(folder.path());
    {
        CColorDlg dialog;
        dialog.show();
        QCoreApplication::processEvents();
        QWindow* window = dialog.windowHandle();
        std::vector<QPoint> centres;
        for (int k = 1; k <= CColorDlg::kCellCount; ++k)
            centres.push_back(dialog.Cell(k).center());
        std::size_t next = 0;
        for (auto _ : state) {
            MoveTo(window, centres[next]);
            QCoreApplication::processEvents();
            next = (next + 1) % centres.size();
        }
        if (dialog.HighlightedCell() == 0)
            state.SkipWithError("no cell was highlighted");
        dialog.hide();
    }
    SetSkinProgramFolder(QString());
}
BENCHMARK(BM_ColourDialogPointerMove)->Unit(benchmark::kMicrosecond);

} // namespace

Q5_BENCHMARK_WIDGETS_MAIN()
