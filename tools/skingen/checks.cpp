#include "paint.h"
#include "skinmodel.h"
#include "strings.h"

#include "public/functioncode.h"

#include <QFontMetrics>

// Texts the program sets at run time into controls of the skin: they are
// not the captions of a single record, so they are checked here against
// the room the skin gives them.

namespace skingen {

QStringList CheckMenuTexts();
QStringList CheckWarningTexts();

QStringList CheckProgramTexts()
{
    QStringList problems = CheckMenuTexts();
    problems << CheckWarningTexts();

    // Button labels of the main window: a function's text, "Single (key )"
    // or "Macro (name )", laid out from 5 to width - 25.
    const SkinWindow main = MainWindowSkin();
    int room = 0;
    for (const PositionSection& s : main.positions) {
        if (s.name != QStringLiteral("MOUSEBUTTONPOS"))
            continue;
        room = s.controls.front().rect.width() - 30;
    }
    const QFontMetrics metrics(CaptionFont(14, false));
    QStringList texts;
    for (int code = q5::FUNC_MOUSE_BUTTONS; code <= q5::FUNC_SINGLE_KEY; ++code)
        texts << StringText(QStringLiteral("STRING_FUNCTION"), code);
    // A long key name, and a macro name of the typed limit of 15 characters.
    texts << QStringLiteral("Single (Right Windows )") << QStringLiteral("Macro (Combo Rotation 3 )");
    for (const QString& text : texts) {
        const int need = metrics.horizontalAdvance(text);
        if (need > room)
            problems
                << QStringLiteral("button label \"%1\" needs %2 px, has %3").arg(text).arg(need).arg(room);
    }
    return problems;
}

} // namespace skingen
