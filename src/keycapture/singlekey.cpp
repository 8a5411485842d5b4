#include "keycapture/singlekey.h"

#include "macros/keytables.h"
#include "platform/messagemap.h"
#include "skin/bitmapbtn.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSingleKey, "q5.singlekey", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");
const QString kStrings = QStringLiteral("STRING_SINGLE_KEY");

enum Control
{
    kOk = 1,
    kCancel = 2,
    kKeyName = 3,
    kPrompt = 4,
    // Not a control: the prompt's text when no key hook runs.
    kNoCapturePrompt = 5
};

} // namespace

CSingleKey::CSingleKey(bool keysCanBeCaptured)
    : CSkinWindow(QStringLiteral("skin_singleKey"), nullptr), m_keysCanBeCaptured(keysCanBeCaptured)
{
    setObjectName(QStringLiteral("CSingleKey"));
    LoadSkin(QStringLiteral("Screen"));
    move(0, 0);

    m_ok = AddButton(kPositions, kOk);
    m_ok->SetCaption(String(kStrings, kOk), 0, 0);
    m_cancel = AddButton(kPositions, kCancel);
    m_cancel->SetCaption(String(kStrings, kCancel), 0, 0);
    m_keyName = AddButton(kPositions, kKeyName);
    m_keyName->SetFontSize(15);
    // Centred on the box's middle: the usual caption band sits lower, which
    // suits a button's label but not a name alone in its box.
    m_keyName->SetTextRect(m_keyName->rect());
    m_prompt = AddButton(kPositions, kPrompt);
    m_prompt->SetCaption(String(kStrings, m_keysCanBeCaptured ? kPrompt : kNoCapturePrompt), 0, 1);
    // The hint says how to confirm, which takes more words than the box was
    // drawn for: the font shrinks until the line fits.
    int promptSize = 17;
    m_prompt->SetFontSize(promptSize);
    while (promptSize > 10 &&
           QFontMetrics(m_prompt->CaptionFont()).horizontalAdvance(m_prompt->GetCaption()) >
               m_prompt->width())
        m_prompt->SetFontSize(--promptSize);
    // Nothing could be captured, so there is nothing to accept.
    m_ok->setEnabled(m_keysCanBeCaptured);

    // Every key belongs to the capture: a focused button would take Space
    // (or Tab, or an arrow) for itself, so the buttons never hold the focus
    // and the dialog sees all keys. The filters only matter if one ever does.
    for (CBitmapBtn* button : {m_ok, m_cancel, m_keyName, m_prompt}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
    }
    setFocusPolicy(Qt::StrongFocus);

    connect(m_ok, &CBitmapBtn::clicked, this, [this] { done(Ok); });
    connect(m_cancel, &CBitmapBtn::clicked, this, [this] { done(Cancel); });
    FinishSkin();

    setWindowTitle(Title());
}

int CSingleKey::Run(bool keysCanBeCaptured)
{
    // On the heap and deleted here: nothing else owns a dialog without owner.
    QPointer<CSingleKey> dialog = new CSingleKey(keysCanBeCaptured);
    int result = Cancel;
    if (ScriptedSingleKey* script = ScriptedSingleKey::Active()) {
        dialog->show();
        result = script->Answer(*dialog);
    } else {
        result = dialog->exec();
    }
    delete dialog.data();
    return result == Ok ? Ok : Cancel;
}

QWidget* CSingleKey::Find()
{
    // A dialog that has ended is hidden until its runner deletes it; it no
    // longer counts, as a destroyed window would not.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowTitle() == Title())
            return window;
    }
    return nullptr;
}

QString CSingleKey::KeyName() const
{
    return m_keyName->GetCaption();
}

QString CSingleKey::PromptText() const
{
    return m_prompt->GetCaption();
}

void CSingleKey::OnShowKey(platform::WParam keyNumber, platform::LParam)
{
    m_keyName->SetCaption(KeyNameOf(std::uint8_t(keyNumber & 0xFF)), 0, 0);
}

bool CSingleKey::HandleKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_keysCanBeCaptured) {
            done(Cancel);
            return true;
        }
        // Enter is also a key one may assign. Its hook report travels apart
        // from this key event and may already wait in the queue; handing the
        // queued reports over first lets the capture see it before the run
        // ends.
        QCoreApplication::sendPostedEvents(nullptr, platform::WindowMessageEvent::EventType());
        qCDebug(lcSingleKey) << "Enter pressed: the key is accepted";
        done(Ok);
        return true;
    case Qt::Key_Escape:
        // Escape is a key one may assign, as in games; the hook reports it
        // and Cancel is the way out. Without a hook nothing can be captured,
        // so it cancels.
        if (!m_keysCanBeCaptured) {
            done(Cancel);
            return true;
        }
        qCDebug(lcSingleKey) << "Escape pressed: captured like any other key";
        return true;
    default:
        return false;
    }
}

bool CSingleKey::event(QEvent* event)
{
    static const platform::MessageMap<CSingleKey> map{
        {WM_SINGLEKEY_SHOW, &CSingleKey::OnShowKey},
    };
    if (map.Dispatch(this, event))
        return true;
    if (HandleKey(event))
        return true;
    return CSkinWindow::event(event);
}

bool CSingleKey::eventFilter(QObject* watched, QEvent* event)
{
    if (HandleKey(event))
        return true;
    return CSkinWindow::eventFilter(watched, event);
}

void CSingleKey::mousePressEvent(QMouseEvent* event)
{
    if (!m_drag.Press(event))
        CSkinWindow::mousePressEvent(event);
}

void CSingleKey::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.Move(event))
        CSkinWindow::mouseMoveEvent(event);
}

void CSingleKey::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Release(event);
    CSkinWindow::mouseReleaseEvent(event);
}

} // namespace q5
