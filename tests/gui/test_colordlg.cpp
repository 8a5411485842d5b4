// The LED colour picker, offscreen: on the generated default skin, and on a
// small palette of its own where the default skin has no such cell (very dark
// colours, overlapping cells, a cell reaching past the picture).
#include "dialogs/colordlg.h"
#include "gui/guitest.h"
#include "public/inifile.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace q5;

namespace {

QString BuiltSkin(const QString& name)
{
    return QStringLiteral(Q5_BIN_DIR "/skins/") + name;
}

// Mouse events as the window system hands them to the dialog's window while
// it holds the pointer: in the window's coordinates, also outside it.
void SendMouse(CColorDlg& dialog, QEvent::Type type, QPoint local)
{
    QWindow* window = dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF global = window->mapToGlobal(local);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(local), QPointF(local), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

void MoveTo(CColorDlg& dialog, QPoint local)
{
    SendMouse(dialog, QEvent::MouseMove, local);
}

void ClickAt(CColorDlg& dialog, QPoint local)
{
    SendMouse(dialog, QEvent::MouseButtonPress, local);
    if (dialog.isVisible())
        SendMouse(dialog, QEvent::MouseButtonRelease, local);
}

void SendKey(QWidget& window, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// A palette of its own: gray ground, the cells filled with their colours.
struct FixtureCell
{
    int number;
    QRect rect;
    QColor colour;
};

const QSize kFixtureSize(200, 100);
const std::vector<FixtureCell>& FixtureCells()
{
    static const std::vector<FixtureCell> cells = {
        {1, {10, 10, 10, 10}, QColor(8, 8, 8)},
        {2, {30, 10, 10, 10}, QColor(0, 0, 0)},
        {3, {50, 10, 10, 10}, QColor(16, 0, 0)},
        {4, {70, 10, 10, 10}, QColor(1, 2, 200)},
        {5, {90, 10, 10, 10}, QColor(15, 15, 15)},
        // 6 and 7 overlap in (20..29, 50..59).
        {6, {10, 40, 20, 20}, QColor(50, 100, 150)},
        {7, {20, 50, 20, 20}, QColor(200, 150, 100)},
        // Its centre lies right of the picture.
        {228, {190, 10, 40, 10}, QColor(255, 255, 255)},
    };
    return cells;
}

class ColorDlgTest : public test::ScopedBuiltSkinTest
{
protected:
    // Points the skins at the fixture palette.
    void UseFixtureSkin()
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("skins")));
        const QString skins = m_folder.path() + QStringLiteral("/skins/");
        QImage picture(kFixtureSize, QImage::Format_RGB32);
        picture.fill(QColor(100, 100, 100));
        QByteArray ini = "[Screen]\nMain=palette.bmp\n[BUTTON_INFO]\n";
        for (const FixtureCell& cell : FixtureCells()) {
            QPainter(&picture).fillRect(cell.rect.intersected(picture.rect()), cell.colour);
            ini += QStringLiteral("%1=Cell%1,%2,%3,%4,%5,cell,FALSE\n")
                       .arg(cell.number)
                       .arg(cell.rect.x())
                       .arg(cell.rect.y())
                       .arg(cell.rect.width())
                       .arg(cell.rect.height())
                       .toUtf8();
        }
        ASSERT_TRUE(picture.save(skins + QStringLiteral("palette.bmp")));
        QFile file(skins + QStringLiteral("skin_color.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        SetSkinProgramFolder(m_folder.path());
    }

    static QPoint Centre(const QRect& r)
    {
        return QPoint((2 * r.left() + r.width()) / 2, (2 * r.top() + r.height()) / 2);
    }

    static ColorRef RefOf(QColor c)
    {
        return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16;
    }

    // The default skin's picture, read here on its own.
    static QImage BuiltPicture()
    {
        const QString main = CIniFile(BuiltSkin(QStringLiteral("skin_color.ini")))
                                 .GetString(QStringLiteral("Screen"), QStringLiteral("Main"), QString());
        return QImage(BuiltSkin(main));
    }

private:
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ColorDlgTest, VeryDarkColoursAreRefusedBlackIsNot)
{
    struct Case
    {
        ColorRef colour;
        bool selectable;
    };
    const Case cases[] = {
        {0x000000, true}, {0x080808, false}, {0x0F0F0F, false}, {0x000001, false}, {0x0F0000, false},
        {0x000010, true}, {0x001000, true},  {0x100000, true},  {0xFFFFFF, true},  {0x0F0F10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColorDlg::IsSelectable(c.colour), c.selectable) << std::hex << c.colour;
}

// Every cell of the default palette can be highlighted and chosen; the
// colour is the picture's at the cell's centre, whatever the dialog's
// position.
TEST_F(ColorDlgTest, TheDefaultPaletteGivesThePictureColourAtTheCellCentre)
{
    const QImage picture = BuiltPicture();
    ASSERT_FALSE(picture.isNull());
    const CIniFile skin(BuiltSkin(QStringLiteral("skin_color.ini")));
    for (int cell : {1, 12, 100, 228, 229}) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        const QRect rect =
            ParseButtonInfo(skin.GetString(QStringLiteral("BUTTON_INFO"), QString::number(cell), QString()))
                .rect.toQRect();
        ASSERT_FALSE(rect.isEmpty());
        CColorDlg dialog;
        dialog.SetPosition(300, 200);
        EXPECT_EQ(dialog.Cell(cell), rect);
        EXPECT_EQ(dialog.HighlightedCell(), 0);
        const int result = test::ExecAndAct<CColorDlg>(dialog, [&](CColorDlg& d) {
            EXPECT_EQ(d.pos(), QPoint(300, 200));
            EXPECT_EQ(QWidget::mouseGrabber(), &d) << "it holds the pointer while open";
            MoveTo(d, rect.center());
            EXPECT_EQ(d.HighlightedCell(), cell);
            // Away to the left of the picture: the highlight stays and the click takes it.
            MoveTo(d, QPoint(-40, 5));
            EXPECT_EQ(d.HighlightedCell(), cell);
            ClickAt(d, QPoint(-40, 5));
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.ChosenColor(), RefOf(picture.pixelColor(Centre(rect))));
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the pointer is free again";
    }
}

TEST_F(ColorDlgTest, ClickRulesOnAPaletteWithDarkAndOverlappingCells)
{
    UseFixtureSkin();
    const auto cellRect = [](int number) {
        for (const FixtureCell& c : FixtureCells())
            if (c.number == number)
                return c.rect;
        return QRect();
    };
    struct Step
    {
        QPoint point;
        bool click;
        int highlighted; // expected after the move
        bool open;       // expected after the step
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int result;
        ColorRef chosen;
    };
    const QPoint overlap(25, 55);
    const Case cases[] = {
        {"a click before any highlight cancels", {{QPoint(150, 80), true, 0, false}}, QDialog::Rejected, 0},
        {"dark is refused, then black is taken",
         {{cellRect(1).center(), true, 1, true}, {cellRect(2).center(), true, 2, false}},
         QDialog::Accepted,
         0x000000},
        {"(15,15,15) is refused", {{cellRect(5).center(), true, 5, true}}, test::kLeftOpen, 0},
        {"(16,0,0) is taken", {{cellRect(3).center(), true, 3, false}}, QDialog::Accepted, 0x000010},
        {"red is the low byte", {{cellRect(4).center(), true, 4, false}}, QDialog::Accepted, 0xC80201},
        {"the higher-numbered of two overlapping cells wins",
         {{overlap, false, 7, true}, {QPoint(12, 42), false, 6, true}, {overlap, true, 7, false}},
         QDialog::Accepted,
         RefOf(QColor(200, 150, 100))},
        {"a centre outside the picture cancels", {{QPoint(195, 15), true, 228, false}}, QDialog::Rejected, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorDlg dialog;
        EXPECT_EQ(dialog.size(), kFixtureSize);
        const int result = test::ExecAndAct<CColorDlg>(dialog, [&](CColorDlg& d) {
            for (const Step& step : c.steps) {
                MoveTo(d, step.point);
                EXPECT_EQ(d.HighlightedCell(), step.highlighted);
                if (step.click)
                    ClickAt(d, step.point);
                EXPECT_EQ(d.isVisible(), step.open);
                if (!d.isVisible())
                    return;
            }
        });
        EXPECT_EQ(result, c.result);
        if (result == QDialog::Accepted) {
            EXPECT_EQ(dialog.ChosenColor(), c.chosen);
        }
    }
}

TEST_F(ColorDlgTest, EscapeCancelsEnterIsSwallowed)
{
    struct Case
    {
        std::vector<std::pair<QEvent::Type, int>> keys;
        int result;
    };
    const Case cases[] = {
        {{{QEvent::KeyPress, Qt::Key_Return},
          {QEvent::KeyRelease, Qt::Key_Return},
          {QEvent::KeyPress, Qt::Key_Enter}},
         test::kLeftOpen},
        {{{QEvent::KeyPress, Qt::Key_Escape}}, QDialog::Rejected},
        // A release alone, of a press that went to another window.
        {{{QEvent::KeyRelease, Qt::Key_Escape}}, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        CColorDlg dialog;
        const int result = test::ExecAndAct<CColorDlg>(dialog, [&](CColorDlg& d) {
            MoveTo(d, d.Cell(12).center());
            for (const auto& [type, key] : c.keys)
                SendKey(d, type, key);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

// Moving from one cell to the next repaints those two cells only, and the
// frame moves with the pointer.
TEST_F(ColorDlgTest, APointerMoveRepaintsOnlyTheTwoCells)
{
    struct PaintWatch : QObject
    {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    };
    CColorDlg dialog;
    dialog.show();
    QCoreApplication::processEvents();
    MoveTo(dialog, dialog.Cell(40).center());
    QCoreApplication::processEvents();
    PaintWatch watch;
    dialog.installEventFilter(&watch);
    MoveTo(dialog, dialog.Cell(41).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.painted, QRegion(dialog.Cell(40)) + dialog.Cell(41));

    // Still inside cell 41: nothing to repaint.
    watch.painted = QRegion();
    MoveTo(dialog, dialog.Cell(41).center() + QPoint(1, 1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.painted.isEmpty());

    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage plain = BuiltPicture().convertToFormat(QImage::Format_RGB32);
    const QRect cell = dialog.Cell(41);
    const QRgb frame = qRgb(0xFE, 0xFE, 0xFE);
    for (const QPoint p : {cell.topLeft() + QPoint(1, 1), cell.bottomRight(),
                           QPoint(cell.left() + 1, cell.bottom()), QPoint(cell.right(), cell.top() + 1)})
        EXPECT_EQ(shown.pixel(p), frame) << p.x() << "," << p.y();
    EXPECT_EQ(shown.pixel(cell.topLeft()), plain.pixel(cell.topLeft())) << "the cell's own edge stays";
    EXPECT_EQ(shown.pixel(cell.center()), plain.pixel(cell.center()));
    const QRect old = dialog.Cell(40);
    EXPECT_EQ(shown.pixel(old.topLeft() + QPoint(1, 1)), plain.pixel(old.topLeft() + QPoint(1, 1)))
        << "the old frame is gone";
    dialog.hide();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}
