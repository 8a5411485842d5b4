// The message box, offscreen, on the generated default skin.
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "public/inifile.h"
#include "skin/bitmapbtn.h"
#include "skin/imageprocess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace q5;

namespace {

// A number the string table has no text for.
constexpr Warning kNoSuchMessage = static_cast<Warning>(9999);

QString SkinFile(const char* name)
{
    return QStringLiteral(Q5_BIN_DIR "/skins/") + QString::fromUtf8(name);
}

// Expected texts come from the skin's string table itself, so the tests hold
// for any wording the skin author chooses.
QString WarningString(int key)
{
    return CIniFile(SkinFile("string.ini"))
        .GetString(QStringLiteral("STRING_WARNING"), QString::number(key), QString());
}

class WarningDlgTest : public test::ScopedBuiltSkinTest
{
protected:
    // Runs Show with `act` applied to the open box; returns Show's result.
    static int ShowAndAct(QWidget* parent, Warning message, int kind,
                          const std::function<void(CWarningDlg&)>& act, bool ask = false)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CWarningDlg*>(QApplication::activeModalWidget());
            EXPECT_NE(box, nullptr) << "the box runs modally";
            if (!box)
                return;
            acted = true;
            act(*box);
            // Whatever the action did not end, ends here so the test goes on.
            if (box->isVisible())
                box->done(0);
        });
        const int result =
            ask ? CWarningDlg::Ask(parent, message, kind) : CWarningDlg::Show(parent, message, kind);
        EXPECT_TRUE(acted);
        return result;
    }

    static QImage Render(CWarningDlg& box)
    {
        return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels that differ between two renderings of the same box.
    static QRect InkBounds(const QImage& a, const QImage& b, QRgb* brightest = nullptr)
    {
        QRect bounds;
        int best = -1;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                if (p == b.pixel(x, y))
                    continue;
                bounds |= QRect(x, y, 1, 1);
                const int level = qRed(p) + qGreen(p) + qBlue(p);
                if (level > best) {
                    best = level;
                    if (brightest)
                        *brightest = p;
                }
            }
        return bounds;
    }
};

} // namespace

// Rows of ink, bundled into text lines: a run of rows with ink, ended by a
// row without.
std::vector<std::pair<int, int>> InkLines(const QImage& text, const QImage& empty)
{
    std::vector<std::pair<int, int>> lines;
    bool inLine = false;
    for (int y = 0; y < text.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < text.width() && !ink; ++x)
            ink = text.pixel(x, y) != empty.pixel(x, y);
        if (ink && !inLine)
            lines.push_back({y, y});
        if (ink)
            lines.back().second = y;
        inLine = ink;
    }
    return lines;
}

TEST_F(WarningDlgTest, ButtonsAndCaptionsFollowTheKind)
{
    struct Case
    {
        int kind;
        Warning message;
        std::vector<std::pair<const char*, int>> buttons; // object name, caption key
    };
    const Case cases[] = {
        {1, Warning::NoMouse, {{"BUTTONPOS_1_1", 1}}},
        {2, Warning::ConfirmDeleteProfile, {{"BUTTONPOS_2_1", 2}, {"BUTTONPOS_2_2", 3}}},
        // No skin has a third kind; it is shown as the two-button box.
        {3, Warning::ConfirmDeleteProfile, {{"BUTTONPOS_2_1", 2}, {"BUTTONPOS_2_2", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        CWarningDlg box(nullptr, c.message, c.kind);
        const QList<CBitmapBtn*> all = box.findChildren<CBitmapBtn*>();
        ASSERT_EQ(all.size(), qsizetype(c.buttons.size()));
        const CIniFile skin(SkinFile("skin_warn.ini"));
        for (const auto& [name, captionKey] : c.buttons) {
            const auto* button = box.findChild<CBitmapBtn*>(QString::fromUtf8(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_FALSE(button->GetCaption().isEmpty());
            EXPECT_EQ(button->GetCaption(), WarningString(captionKey));
            const QString section = QString::fromUtf8(name).left(11);
            const int key = QString::fromUtf8(name).right(1).toInt();
            EXPECT_EQ(
                button->geometry(),
                ParseButtonInfo(skin.GetString(section, QString::number(key), QString())).rect.toQRect());
        }
        EXPECT_EQ(box.text(), WarningString(MessageNumber(c.message)));
        EXPECT_FALSE(box.mask().isEmpty()) << "the box is shaped by its mask";
    }
}

TEST_F(WarningDlgTest, ButtonsKeysAndClosingGiveOkOrCancel)
{
    const auto key = [](int k) {
        return [k](CWarningDlg& box) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QCoreApplication::sendEvent(&box, &press);
            EXPECT_TRUE(press.isAccepted()) << "the key is consumed";
        };
    };
    // A focused button must not keep Enter or Escape from the box.
    const auto keyToButton = [](int k) {
        return [k](CWarningDlg& box) {
            auto* button = box.findChildren<CBitmapBtn*>().value(0);
            ASSERT_NE(button, nullptr);
            button->setDown(true);
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &press);
        };
    };
    const auto click = [](const char* name) {
        return [name](CWarningDlg& box) {
            auto* button = box.findChild<CBitmapBtn*>(QString::fromUtf8(name));
            ASSERT_NE(button, nullptr) << name;
            button->click();
        };
    };
    struct Case
    {
        const char* what;
        int kind;
        std::function<void(CWarningDlg&)> act;
        int expected;
        // What Ask tells apart: a question taken back is not a "no".
        int asked;
    };
    const Case cases[] = {
        {"kind 1 OK button", 1, click("BUTTONPOS_1_1"), CWarningDlg::Ok, CWarningDlg::Ok},
        {"kind 1 Enter", 1, key(Qt::Key_Return), CWarningDlg::Ok, CWarningDlg::Ok},
        {"kind 1 keypad Enter", 1, key(Qt::Key_Enter), CWarningDlg::Ok, CWarningDlg::Ok},
        {"kind 1 Escape", 1, key(Qt::Key_Escape), CWarningDlg::Cancel, CWarningDlg::Dismissed},
        {"kind 2 first button", 2, click("BUTTONPOS_2_1"), CWarningDlg::Ok, CWarningDlg::Ok},
        {"kind 2 second button", 2, click("BUTTONPOS_2_2"), CWarningDlg::Cancel, CWarningDlg::Cancel},
        {"kind 2 Enter", 2, key(Qt::Key_Return), CWarningDlg::Ok, CWarningDlg::Ok},
        {"kind 2 Escape", 2, key(Qt::Key_Escape), CWarningDlg::Cancel, CWarningDlg::Dismissed},
        {"kind 2 Escape to a pressed button", 2, keyToButton(Qt::Key_Escape), CWarningDlg::Cancel,
         CWarningDlg::Dismissed},
        {"kind 2 Enter to a pressed button", 2, keyToButton(Qt::Key_Return), CWarningDlg::Ok,
         CWarningDlg::Ok},
        {"kind 2 closed by the window system", 2, [](CWarningDlg& box) { box.close(); }, CWarningDlg::Cancel,
         CWarningDlg::Dismissed},
        {"kind 1 ended some other way", 1, [](CWarningDlg& box) { box.done(0); }, CWarningDlg::Cancel,
         CWarningDlg::Dismissed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShowAndAct(nullptr, Warning::UnsavedChanges, c.kind, c.act), c.expected);
        EXPECT_EQ(ShowAndAct(nullptr, Warning::UnsavedChanges, c.kind, c.act, true), c.asked);
    }
}

TEST_F(WarningDlgTest, OpensAtTheScreensTopLeftWhateverItsParent)
{
    QWidget parent;
    parent.setGeometry(300, 200, 400, 300);
    parent.show();
    for (QWidget* owner : {&parent, static_cast<QWidget*>(nullptr)}) {
        std::optional<QPoint> seen;
        ShowAndAct(owner, Warning::NoMouse, 1, [&](CWarningDlg& box) {
            seen = box.frameGeometry().topLeft();
            EXPECT_EQ(box.size(), QImage(SkinFile("warn1_normal.bmp")).size());
        });
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, QPoint(0, 0));
    }
}

TEST_F(WarningDlgTest, MessageIsDrawnInWhiteInsideTheTextRectangle)
{
    CWarningDlg empty(nullptr, kNoSuchMessage, 2);
    CWarningDlg box(nullptr, Warning::ConfirmDeleteProfile, 2);
    ASSERT_FALSE(box.text().isEmpty());
    QRgb brightest = 0;
    const QRect ink = InkBounds(Render(box), Render(empty), &brightest);
    ASSERT_TRUE(ink.isValid()) << "the message is drawn";
    EXPECT_TRUE(CWarningDlg::TextRect().contains(ink))
        << "ink at " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_LE(ink.left() - CWarningDlg::TextRect().left(), 3) << "left-aligned";
    EXPECT_LE(ink.top() - CWarningDlg::TextRect().top(), 8) << "from the top";
    EXPECT_GE(qRed(brightest), 240);
    EXPECT_GE(qGreen(brightest), 240);
    EXPECT_GE(qBlue(brightest), 240);
}

TEST_F(WarningDlgTest, MissingMessageShowsAnEmptyBoxWithItsButtons)
{
    CWarningDlg box(nullptr, kNoSuchMessage, 2);
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.findChildren<CBitmapBtn*>().size(), 2);
    // Nothing but the box's picture outside the buttons, which carry their
    // captions.
    const QImage picture = QImage(SkinFile("warn2_normal.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage shown = Render(box);
    ASSERT_EQ(shown.size(), picture.size());
    QRegion compared = box.mask();
    for (const CBitmapBtn* button : box.findChildren<CBitmapBtn*>()) {
        EXPECT_FALSE(button->isHidden());
        compared -= button->geometry();
    }
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (compared.contains(QPoint(x, y)) && shown.pixel(x, y) != picture.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
}

// Message 17 needs five lines, more than the rectangle holds; the picture has
// room below it, and no line may be cut.
TEST_F(WarningDlgTest, LongMessageRunsOnBelowTheRectangleUncut)
{
    CWarningDlg empty(nullptr, kNoSuchMessage, 1);
    CWarningDlg box(nullptr, Warning::NotApplied, 1);
    ASSERT_FALSE(box.text().isEmpty());
    const QImage shown = Render(box);
    const QImage blank = Render(empty);
    const auto lines = InkLines(shown, blank);
    ASSERT_EQ(lines.size(), 5u) << "one band of ink per line of text";

    const QRect ink = InkBounds(shown, blank);
    EXPECT_GE(ink.left(), CWarningDlg::TextRect().left());
    EXPECT_LE(ink.right(), CWarningDlg::TextRect().right());
    // The last line is whole: as tall as the first (both hold capitals or
    // ascenders) and clear of the buttons.
    const int firstHeight = lines.front().second - lines.front().first;
    const int lastHeight = lines.back().second - lines.back().first;
    EXPECT_GE(lastHeight, firstHeight - 1);
    EXPECT_LT(lines.back().second, box.findChild<CBitmapBtn*>(QStringLiteral("BUTTONPOS_1_1"))->y());
}

// The default skin's messages fit the rectangle with the substitute font;
// a string table of our own shows what happens when one does not.
class WarningTextFixtureTest : public WarningDlgTest
{
protected:
    void SetUp() override
    {
        WarningDlgTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        const QString skins = m_folder.filePath(QStringLiteral("skins/"));
        ASSERT_TRUE(QDir().mkpath(skins));
        for (const char* file : {"skin_warn.ini", "warn_mask.png", "warn1_normal.bmp", "warn1_over.bmp",
                                 "warn1_down.bmp", "warn1_disabled.bmp"})
            ASSERT_TRUE(QFile::copy(SkinFile(file), skins + QString::fromUtf8(file)));
        QFile strings(skins + QStringLiteral("string.ini"));
        ASSERT_TRUE(strings.open(QIODevice::WriteOnly));
        strings.write("[STRING_WARNING]\n1=OK\n"
                      // Seven lines or so: more than the rectangle holds.
                      "4=This warning goes on and on, far longer than any the skin author wrote, so that "
                      "its lines cannot all fit into the rectangle the box reserves for its text and the "
                      "last ones must run on below it over the empty part of the picture.\n"
                      "5=Short Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"
                      "6=" +
                      QByteArray("Far too many words for any box. ").repeated(20) + "\n");
        strings.close();
        SetSkinProgramFolder(m_folder.path());
    }

    QTemporaryDir m_folder;
};

TEST_F(WarningTextFixtureTest, TallMessageIsNotClipped)
{
    CWarningDlg empty(nullptr, kNoSuchMessage, 1);
    CWarningDlg box(nullptr, Warning::LastLeftClick, 1);
    const QImage shown = Render(box);
    const QImage blank = Render(empty);
    const auto lines = InkLines(shown, blank);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_GT(lines.back().second, CWarningDlg::TextRect().bottom())
        << "the last line lies below the rectangle";
    const int firstHeight = lines.front().second - lines.front().first;
    const int lastHeight = lines.back().second - lines.back().first;
    EXPECT_GE(lastHeight, firstHeight - 4) << "and is drawn whole";
    EXPECT_LE(InkBounds(shown, blank).right(), CWarningDlg::TextRect().right()) << "wrapped at the width";
}

// A message longer than the box can hold at all stays inside it: smaller,
// then cut, and never under the buttons.
TEST_F(WarningTextFixtureTest, AMessageTooLongForTheBoxStaysAboveTheButtons)
{
    CWarningDlg empty(nullptr, kNoSuchMessage, 1);
    CWarningDlg box(nullptr, Warning::ResetGroup, 1);
    const QImage shown = Render(box);
    const QImage blank = Render(empty);
    const QRect ink = InkBounds(shown, blank);
    ASSERT_TRUE(ink.isValid());
    EXPECT_LT(ink.bottom(), box.findChild<CBitmapBtn*>(QStringLiteral("BUTTONPOS_1_1"))->y());
    EXPECT_LE(ink.right(), CWarningDlg::TextRect().right());
    EXPECT_GE(InkLines(shown, blank).size(), 5u) << "the room there is, used";
}

TEST_F(WarningTextFixtureTest, OneWordWiderThanTheRectangleIsCutWithAnEllipsis)
{
    CWarningDlg empty(nullptr, kNoSuchMessage, 1);
    CWarningDlg box(nullptr, Warning::MacroHasNoName, 1);
    const QImage shown = Render(box);
    const QImage blank = Render(empty);
    const QRect ink = InkBounds(shown, blank);
    ASSERT_TRUE(ink.isValid());
    EXPECT_LE(ink.right(), CWarningDlg::TextRect().right()) << "the long word is cut at the rectangle";
    EXPECT_EQ(InkLines(shown, blank).size(), 2u) << "the short word, then the long one on a line of its own";
}

TEST_F(WarningDlgTest, ScriptAnswersInsteadOfAWindowAndRecordsTheQuestions)
{
    ScriptedWarnings outer;
    outer.QueueAnswer(CWarningDlg::Ok);
    outer.QueueAnswer(CWarningDlg::Cancel);
    EXPECT_EQ(CWarningDlg::Show(nullptr, Warning::UnsavedChanges, 2), CWarningDlg::Ok);
    {
        ScriptedWarnings inner;
        EXPECT_EQ(ScriptedWarnings::Active(), &inner);
        EXPECT_EQ(CWarningDlg::Show(nullptr, Warning::ResetGroup, 2), CWarningDlg::Cancel)
            << "an empty script cancels";
        EXPECT_EQ(inner.requests(), (std::vector<ScriptedWarnings::Request>{{Warning::ResetGroup, 2}}));
    }
    EXPECT_EQ(CWarningDlg::Show(nullptr, Warning::ConfirmDeleteProfile, 2), CWarningDlg::Cancel);
    EXPECT_EQ(CWarningDlg::Show(nullptr, Warning::NotApplied, 1), CWarningDlg::Cancel);
    EXPECT_EQ(outer.messages(), (std::vector<Warning>{Warning::UnsavedChanges, Warning::ConfirmDeleteProfile,
                                                      Warning::NotApplied}));
    EXPECT_EQ(outer.pendingAnswers(), 0u);
}
