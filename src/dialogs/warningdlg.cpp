#include "dialogs/warningdlg.h"

#include "skin/bitmapbtn.h"
#include "skin/skinfonts.h"
#include "skin/skinpalette.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWarning, "q5.dialogs.warning", QtWarningMsg)

namespace q5 {

namespace {

const QString kSection = QStringLiteral("STRING_WARNING");

// Between the message's last line and the buttons.
constexpr int kGapAboveButtons = 4;

int SupportedKind(int kind)
{
    if (kind == CWarningDlg::OneButton || kind == CWarningDlg::TwoButtons)
        return kind;
    qCWarning(lcWarning) << "no box of kind" << kind << "; showing it with two buttons";
    return CWarningDlg::TwoButtons;
}

// Lays the message out word-wrapped at the rectangle's width; the height it
// takes is returned.
qreal LayOut(QTextLayout& layout, const QFont& font, int width)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFont(font);
    const QFontMetricsF metrics(font);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    return y;
}

// Word-wrapped from the rectangle's top-left corner. A message taller than
// the rectangle runs on below it, where the box picture has room, down to
// `bottom` (just above the buttons) but never under them: first the font
// shrinks, and what still does not fit is cut, its last line ending with an
// ellipsis. A line that is wider than the rectangle on its own (one very
// long word) is cut with an ellipsis too.
void DrawMessage(QPainter& painter, const QString& text, const QFont& baseFont, const QRect& rect, int bottom)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    const qreal room = std::max(bottom - rect.top(), 1);
    QFont font = baseFont;
    QTextLayout layout(laidOut);
    qreal height = LayOut(layout, font, rect.width());
    constexpr int kSmallestPixels = 11;
    while (height > room && font.pixelSize() > kSmallestPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        height = LayOut(layout, font, rect.width());
    }

    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool lastThatFits =
            i + 1 < layout.lineCount() && layout.lineAt(i + 1).y() + metrics.lineSpacing() > room;
        if (line.y() + metrics.lineSpacing() > room && i > 0)
            break;
        if (line.naturalTextWidth() <= rect.width() && !lastThatFits) {
            line.draw(&painter, rect.topLeft());
            continue;
        }
        QString part = laidOut.mid(line.textStart(), line.textLength()).trimmed();
        // The rest of the message is cut here: the ellipsis says so.
        if (lastThatFits)
            part += QChar(0x2026);
        const QString elided = metrics.elidedText(part, Qt::ElideRight, rect.width());
        painter.drawText(QPointF(rect.left(), rect.top() + line.y() + line.ascent()), elided);
        if (lastThatFits)
            break;
    }
}

ScriptedWarnings*& ActiveScript()
{
    static ScriptedWarnings* script = nullptr;
    return script;
}

} // namespace

CWarningDlg::CWarningDlg(QWidget* parent, Warning message, int kind, const QString& argument)
    : CSkinWindow(QStringLiteral("skin_warn"), parent), m_message(message), m_kind(SupportedKind(kind)),
      m_font(SkinFont(kFaceBold, 16))
{
    setObjectName(QStringLiteral("CWarningDlg"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());
    m_font.setStyleStrategy(QFont::PreferAntialias);

    LoadSkin(QStringLiteral("Screen_%1").arg(m_kind));
    // The skins are drawn for the screen's corner, whatever the parent.
    move(0, 0);

    const QString positions = QStringLiteral("BUTTONPOS_%1").arg(m_kind);
    m_first = AddButton(positions, 1);
    m_first->SetPressed(Position(positions, 1).flag != 0);
    connect(m_first, &CBitmapBtn::clicked, this, [this] { done(Ok); });
    if (m_kind == OneButton) {
        m_first->SetCaption(String(kSection, MessageNumber(Warning::OkCaption)), 0, 0);
    } else {
        m_first->SetCaption(String(kSection, MessageNumber(Warning::YesCaption)), 0, 0);
        m_second = AddButton(positions, 2);
        m_second->SetPressed(Position(positions, 2).flag != 0);
        m_second->SetCaption(String(kSection, MessageNumber(Warning::NoCaption)), 0, 0);
        connect(m_second, &CBitmapBtn::clicked, this, [this] { done(Cancel); });
    }
    // Enter and Escape answer the box even while a button has the focus.
    for (CBitmapBtn* button : {m_first, m_second})
        if (button)
            button->installEventFilter(this);

    m_text = String(kSection, MessageNumber(m_message));
    if (!argument.isNull())
        m_text.replace(QStringLiteral("%1"), argument);
    if (m_text.isEmpty())
        qCWarning(lcWarning) << "the string table has no warning" << MessageNumber(m_message);
    else
        qCInfo(lcWarning).noquote()
            << QStringLiteral("warning %1: %2").arg(MessageNumber(m_message)).arg(m_text);
    FinishSkin();
}

int CWarningDlg::Show(QWidget* parent, Warning message, int kind, const QString& argument)
{
    return Ask(parent, message, kind, argument) == Ok ? Ok : Cancel;
}

int CWarningDlg::Ask(QWidget* parent, Warning message, int kind, const QString& argument)
{
    if (ScriptedWarnings* script = ScriptedWarnings::Active())
        return script->Answer(message, kind, argument);
    // On the heap: whatever closes the parent during the nested loop also
    // deletes its children, and a box on the stack would be deleted twice.
    QPointer<CWarningDlg> box = new CWarningDlg(parent, message, kind, argument);
    const int result = box->exec();
    delete box.data();
    return result == Ok || result == Cancel ? result : Dismissed;
}

void CWarningDlg::paintEvent(QPaintEvent* event)
{
    CSkinWindow::paintEvent(event);
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(ColorFromRef(SkinPalette::kWhite));
    // Below the rectangle the text may use the picture down to the buttons.
    int bottom = height();
    for (const CBitmapBtn* button : {m_first, m_second})
        if (button)
            bottom = std::min(bottom, button->y() - kGapAboveButtons);
    DrawMessage(painter, m_text, m_font, TextRect(), bottom);
}

bool CWarningDlg::HandleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(Ok);
        return true;
    case Qt::Key_Escape:
        done(Dismissed);
        return true;
    default:
        return false;
    }
}

void CWarningDlg::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        CSkinWindow::keyPressEvent(event);
}

bool CWarningDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return CSkinWindow::eventFilter(watched, event);
}

ScriptedWarnings::ScriptedWarnings() : m_previous(ActiveScript())
{
    ActiveScript() = this;
}

ScriptedWarnings::~ScriptedWarnings()
{
    ActiveScript() = m_previous;
}

std::vector<Warning> ScriptedWarnings::messages() const
{
    std::vector<Warning> numbers;
    numbers.reserve(m_requests.size());
    for (const Request& request : m_requests)
        numbers.push_back(request.message);
    return numbers;
}

ScriptedWarnings* ScriptedWarnings::Active()
{
    return ActiveScript();
}

int ScriptedWarnings::Answer(Warning message, int kind, const QString& argument)
{
    m_requests.push_back({message, kind, argument});
    if (m_answers.empty())
        return CWarningDlg::Cancel;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer == CWarningDlg::Ok || answer == CWarningDlg::Dismissed ? answer : CWarningDlg::Cancel;
}

} // namespace q5
