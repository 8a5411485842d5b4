/*
 * Checks an edit field that caps the number at the start of its text and paints itself in colours
 * of its own. The cap is tried in two ways: applied directly to a table of texts, and left to a
 * timer that has to keep bringing larger values back. The colours are checked through the getters
 * and then in a grabbed picture of the widget, both behind the text and in the glyphs. Each test
 * builds its own field, so no limit or colour carries over.
 */
#include "skin/clredit.h"

#include "platform/platformtest.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using q5::CClrEdit;

using q5::test::WaitFor;

class ClrEditTest : public ::testing::Test
{
protected:
    void SetUp() override { q5::test::EnsureGuiApplication(); }
};

TEST_F(ClrEditTest, CapReplacesOnlyLeadingNumbersAboveTheLimit)
{
    struct Case
    {
        int limit;
        const char* text;
        const char* after;
    };
    // A number counts after leading blanks and a plus sign, and when it is above the limit the
    // whole text is replaced: "99999xyz" loses its letters too. Text that does not start with a
    // number, negative numbers and values equal to the limit stay untouched.
    const Case cases[] = {
        {32767, "40000", "32767"},
        {32767, "32767", "32767"},
        {32767, "32768", "32767"},
        {32767, "12abc", "12abc"},
        {32767, "-40000", "-40000"},
        {32767, "99999xyz", "32767"},
        {32767, " \t+40000", "32767"},
        {32767, "abc99999", "abc99999"},
        {32767, "", ""},
        {32767, "99999999999999999999999", "32767"}, // beyond any integer: still above
        {32767, "-99999999999999999999999", "-99999999999999999999999"},
        {100, "101", "100"},
        {CClrEdit::kNoLimit, "40000", "40000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " '" << c.text << "'");
        CClrEdit edit;
        edit.SetValueLimit(c.limit);
        edit.setText(QString::fromUtf8(c.text));
        edit.ApplyValueLimit();
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.after));
    }
}

TEST_F(ClrEditTest, TimerBringsALargerValueBack)
{
    CClrEdit edit;
    edit.SetValueLimit(32767);
    edit.StartLimitTimer();
    edit.setText(QStringLiteral("40000"));
    // No events are processed between setText and this check, so the timer has had no chance to
    // fire.
    EXPECT_EQ(edit.text(), QStringLiteral("40000")) << "the cap waits for the timer";
    EXPECT_TRUE(WaitFor([&] { return edit.text() == QStringLiteral("32767"); }));

    // It keeps polling.
    edit.setText(QStringLiteral("50000"));
    EXPECT_TRUE(WaitFor([&] { return edit.text() == QStringLiteral("32767"); }));
}

// How many pixels of the field lie within a small distance of `colour`.
int PixelsNear(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The three channel differences are added up and must stay below 40. Against pure red,
            // (230, 10, 0) differs by 35 and counts, while (210, 0, 0) differs by 45 and does not,
            // so strongly blended glyph edges are left out.
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) <
                40)
                ++n;
        }
    }
    return n;
}

TEST_F(ClrEditTest, PaintsItsTextAndBackgroundColours)
{
    struct Case
    {
        const char* name;
        bool set;
        q5::ColorRef text;
        q5::ColorRef background;
        QColor textSeen;
        QColor backgroundSeen;
    };
    // The lowest byte is red: 0x0000FF shows as red and 0x400000 as a dark blue of 0x40. Where
    // `set` is false the two zeros are not used.
    const Case cases[] = {
        {"white on black by default", false, 0, 0, Qt::white, Qt::black},
        {"colours given as 0x00BBGGRR", true, 0x0000FF, 0x400000, Qt::red, QColor(0, 0, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClrEdit edit;
        edit.resize(120, 24);
        if (c.set) {
            edit.SetTextColor(c.text);
            edit.SetBkColor(c.background);
        }
        edit.setText(QStringLiteral("MMMM"));
        EXPECT_EQ(edit.TextColor(), c.textSeen);
        EXPECT_EQ(edit.BkColor(), c.backgroundSeen);

        const QImage image = edit.grab().toImage();
        // The sample lies near the right edge, clear of the short text at the left.
        EXPECT_EQ(image.pixelColor(image.width() - 10, image.height() / 2), c.backgroundSeen)
            << "behind the text";
        EXPECT_GT(PixelsNear(image, c.textSeen), 10) << "the text";
        // Qt keeps separate palette colours for disabled widgets, so a background set for the
        // enabled state alone would change here.
        edit.setEnabled(false);
        EXPECT_EQ(edit.grab().toImage().pixelColor(image.width() - 10, image.height() / 2), c.backgroundSeen)
            << "the same look when disabled";
    }
}

} // namespace
