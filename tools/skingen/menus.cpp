#include "paint.h"
#include "skinmodel.h"
#include "strings.h"

#include "public/functioncode.h"

#include <QFontMetrics>

// The image menus: one picture per look, cut into entries by the program at
// fixed heights (16 per main-menu entry, 17 per sub-menu entry). A sub-menu
// window is as tall as its entries plus one row, so every entry starts with a
// rule and the rule of the entry after the last one closes the menu.

namespace skingen {

namespace {

constexpr int kMenuWidth = 168;
constexpr int kMainEntry = 16;
constexpr int kSubEntry = 17;

struct MenuPicture
{
    int number;      // menuN_*.jpg
    int entryHeight; // pitch of the entries
    int entries;     // entries of the longest menu that uses it
    int headers;     // leading entries that open a sub-menu
};

// menu1: the main function menu (10 entries, the first five open sub-menus);
// menu2: the sub-menus of entries 1..4 (at most 10 entries); menu3: the
// sub-menu of entry 5 (3 entries); menu4: the short menu of buttons 9 and 10.
const MenuPicture kMenus[] = {
    {1, kMainEntry, 10, 5},
    {2, kSubEntry, 10, 0},
    {3, kSubEntry, 3, 0},
    {4, kMainEntry, 5, 0},
};

QImage RenderMenu(const MenuPicture& m, State s)
{
    const int height = m.entries * m.entryHeight + 1;
    QImage image(kMenuWidth, height, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor rule(0x2A, 0x2A, 0x34);
    for (int e = 0; e < m.entries; ++e) {
        const QRect row(0, e * m.entryHeight, kMenuWidth, m.entryHeight);
        QLinearGradient g(0, row.top(), 0, row.bottom());
        switch (s) {
        case State::Normal:
        case State::Disabled:
            g.setColorAt(0, QColor(0x1B, 0x1B, 0x22));
            g.setColorAt(1, QColor(0x13, 0x13, 0x18));
            break;
        case State::Over:
            g = QLinearGradient(0, 0, kMenuWidth, 0);
            g.setColorAt(0, QColor(0x70, 0x20, 0x96));
            g.setColorAt(1, QColor(0x3A, 0x14, 0x58));
            break;
        case State::Down:
            g = QLinearGradient(0, 0, kMenuWidth, 0);
            g.setColorAt(0, Colour::kAccent);
            g.setColorAt(1, Colour::kAccentDeep);
            break;
        }
        p.fillRect(row, g);
        p.fillRect(QRect(0, row.top(), kMenuWidth, 1), rule);
        if (s == State::Over || s == State::Down)
            p.fillRect(QRect(1, row.top() + 1, 2, m.entryHeight - 1), Colour::kAccentBright);
        if (e < m.headers) {
            const QColor glyph = s == State::Normal ? Colour::kTextDim : QColor(255, 255, 255);
            PaintIcon(p, Icon::ChevronRight,
                      QRectF(kMenuWidth - 15, row.top() + (m.entryHeight - 7) / 2.0 + 0.5, 7, 7), glyph);
        }
    }
    p.fillRect(QRect(0, height - 1, kMenuWidth, 1), rule);
    // Frame, with the accent across the top where the menu meets its label.
    p.fillRect(QRect(0, 0, 1, height), Colour::kFrame);
    p.fillRect(QRect(kMenuWidth - 1, 0, 1, height), Colour::kFrame);
    p.fillRect(QRect(0, 0, kMenuWidth, 1), Colour::kAccent);
    p.end();
    return image;
}

} // namespace

void RenderMenus(SkinSet& out)
{
    for (const MenuPicture& m : kMenus) {
        const std::pair<State, const char*> looks[] = {
            {State::Normal, "normal"}, {State::Over, "over"}, {State::Down, "down"}};
        for (const auto& [state, name] : looks) {
            out.pictures.push_back({QStringLiteral("menu%1_%2.jpg").arg(m.number).arg(QLatin1String(name)),
                                    RenderMenu(m, state)});
        }
    }
}

QStringList CheckMenuTexts()
{
    QStringList problems;
    const QFontMetrics metrics(CaptionFont(14, false));
    const QString section = QStringLiteral("STRING_FUNCTION");
    // Entries are centred between 5 and width - 5; headers keep clear of
    // their chevron.
    for (int code = q5::FUNC_MOUSE_BUTTONS; code <= q5::FUNC_SINGLE_KEY; ++code) {
        const bool header = code == q5::FUNC_MOUSE_BUTTONS || code == q5::FUNC_MEDIA_AND_APPS ||
                            code == q5::FUNC_WEB_AND_DESKTOP || code == q5::FUNC_MOUSE_SETTINGS ||
                            code == q5::FUNC_CLICK_TOOLS;
        const int room = header ? kMenuWidth - 10 - 2 * 18 : kMenuWidth - 10;
        const int need = metrics.horizontalAdvance(StringText(section, code));
        if (need > room)
            problems << QStringLiteral("menu entry %1 needs %2 px, has %3").arg(code).arg(need).arg(room);
    }
    if (metrics.ascent() + metrics.descent() > kMainEntry + 2)
        problems << QStringLiteral("menu captions are taller than an entry");
    return problems;
}

} // namespace skingen
