#include "profiles/runningwindowsdlg.h"

#include "public/apprule.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "skin/skinfonts.h"
#include "skin/skinpalette.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcRunning, "q5.profiles.running", QtInfoMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");
const QString kStrings = QStringLiteral("STRING_RUNNING");
constexpr int kNoList = 4;
constexpr int kNoWindows = 5;
constexpr int kRow = 6;
// Room the list keeps right of its text: the frame and a scroll bar.
constexpr int kRowMargin = 24;

} // namespace

CRunningWindowsDlg::CRunningWindowsDlg(platform::WindowList& windows, QWidget* parent)
    : CSkinWindow(QStringLiteral("skin_running"), parent)
{
    setObjectName(QStringLiteral("CRunningWindowsDlg"));
    setWindowTitle(objectName());
    LoadSkin();

    m_ok = AddButton(kPositions, kOk);
    m_ok->SetCaption(String(kStrings, 1), 0, 0);
    m_cancel = AddButton(kPositions, kCancel);
    m_cancel->SetCaption(String(kStrings, 2), 0, 0);
    CBitmapBtn* heading = AddButton(kPositions, kHeading);
    heading->SetCaption(String(kStrings, 3), 0, 1);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_ok, &CBitmapBtn::clicked, this, &CRunningWindowsDlg::accept);
    connect(m_cancel, &CBitmapBtn::clicked, this, &QDialog::reject);

    const QRect listRect = Position(kPositions, kList).rect.toQRect();
    m_list = new CListBoxEx(this);
    m_list->setObjectName(QStringLiteral("windowList"));
    m_list->setGeometry(listRect);
    connect(m_list, &QListWidget::currentRowChanged, this, &CRunningWindowsDlg::UpdateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CRunningWindowsDlg::accept);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setGeometry(listRect.adjusted(12, 12, -12, -12));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setFont(SkinFont(kFaceRegular, 15));
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::WindowText, ColorFromRef(SkinPalette::kWhite));
    m_notice->setPalette(palette);

    FinishSkin();
    m_list->SetColors(SkinPalette::kBlack, SkinPalette::kSelection);
    m_list->SetTextColors(SkinPalette::kWhite, SkinPalette::kWhite);
    Fill(windows);
}

CBitmapBtn* CRunningWindowsDlg::Button(Control key) const
{
    switch (key) {
    case kOk:
        return m_ok;
    case kCancel:
        return m_cancel;
    default:
        return nullptr;
    }
}

void CRunningWindowsDlg::Fill(platform::WindowList& windows)
{
    const auto listed = windows.Windows();
    const QFontMetrics metrics(m_list->font());
    const int width = m_list->width() - kRowMargin;
    for (const platform::ScreenWindow& window : listed.value_or(std::vector<platform::ScreenWindow>{})) {
        const auto rule = AppRule::For(window.facts);
        // Nothing tells this window's program from another: nothing to link.
        if (!rule) {
            qCDebug(lcRunning) << "no rule for the window" << window.title;
            continue;
        }
        const QString ruleText = rule->Text();
        const QString title = window.title.isEmpty() ? QStringLiteral("(%1)").arg(ruleText) : window.title;
        // The title gives way, so that the link stays readable.
        const QString pattern = String(kStrings, kRow);
        const int titleRoom = width - metrics.horizontalAdvance(pattern.arg(QString(), ruleText));
        const QString row =
            pattern.arg(metrics.elidedText(title, Qt::ElideRight, qMax(titleRoom, 40)), ruleText);
        m_list->AddItem(0, row);
        m_list->item(m_list->count() - 1)->setToolTip(pattern.arg(title, ruleText));
        m_rules.append(ruleText);
    }
    if (m_rules.isEmpty())
        m_notice->setText(String(kStrings, listed ? kNoWindows : kNoList));
    m_list->setVisible(!m_rules.isEmpty());
    m_notice->setVisible(m_rules.isEmpty());
    UpdateButtons();
}

QString CRunningWindowsDlg::Notice() const
{
    return m_rules.isEmpty() ? m_notice->text() : QString();
}

void CRunningWindowsDlg::UpdateButtons()
{
    m_ok->setEnabled(m_list->currentRow() >= 0);
}

void CRunningWindowsDlg::accept()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_rules.size())
        return;
    m_chosen = m_rules[row];
    CSkinWindow::accept();
}

// No caption bar: the window moves by a drag anywhere on its background.
void CRunningWindowsDlg::mousePressEvent(QMouseEvent* event)
{
    if (!m_drag.Press(event))
        CSkinWindow::mousePressEvent(event);
}

void CRunningWindowsDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.Move(event))
        CSkinWindow::mouseMoveEvent(event);
}

void CRunningWindowsDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Release(event);
    CSkinWindow::mouseReleaseEvent(event);
}

} // namespace q5
