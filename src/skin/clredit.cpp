#include "skin/clredit.h"

#include "skin/imageprocess.h"

#include <QKeyEvent>

#include <limits>

namespace q5 {

namespace {

// The number a C library's atoi would read from the start of the text, but
// saturating instead of overflowing: a run of digits too long for an int is
// still "above the limit".
long long LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr long long kCeiling = std::numeric_limits<int>::max() + 1LL;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(kCeiling, value * 10 + (text[i].unicode() - u'0'));
    return negative ? -value : value;
}

} // namespace

CClrEdit::CClrEdit(QWidget* parent)
    : QLineEdit(parent), m_textColour(ColorFromRef(SkinPalette::kWhite)),
      m_backgroundColour(ColorFromRef(SkinPalette::kBlack)),
      m_timers([this](platform::WindowTimers::TimerId id) {
          if (id == kLimitTimer)
              ApplyValueLimit();
      })
{
    ApplyColours();
}

void CClrEdit::SetTextColor(ColorRef colour)
{
    m_textColour = ColorFromRef(colour);
    ApplyColours();
}

void CClrEdit::SetBkColor(ColorRef colour)
{
    m_backgroundColour = ColorFromRef(colour);
    ApplyColours();
}

void CClrEdit::ApplyColours()
{
    // The same colours in every state: the skins have no disabled look for
    // their fields.
    QPalette pal = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, m_textColour);
        pal.setColor(group, QPalette::Base, m_backgroundColour);
        pal.setColor(group, QPalette::Window, m_backgroundColour);
    }
    setPalette(pal);
    update();
}

void CClrEdit::StartLimitTimer()
{
    m_timers.SetTimer(kLimitTimer, kLimitPeriodMs);
}

void CClrEdit::ApplyValueLimit()
{
    if (m_valueLimit == kNoLimit)
        return;
    if (LeadingNumber(text()) > m_valueLimit) {
        qCDebug(lcSkin) << "edit:" << text() << "capped at" << m_valueLimit;
        setText(QString::number(m_valueLimit));
    }
}

void CClrEdit::keyReleaseEvent(QKeyEvent* event)
{
    qCDebug(lcSkin) << "edit: key released, Qt key code" << Qt::hex << event->key();
    QLineEdit::keyReleaseEvent(event);
}

} // namespace q5
