#include "desktop/modalwindows.h"

#include "platform/platformlog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace q5::platform {

namespace {

void End(QDialog* dialog)
{
    qCDebug(lcPlatform) << "ending the modal window" << dialog->objectName() << "unanswered";
    // QDialog's own done(): some windows refuse reject() on purpose (the
    // loading window ignores Escape), but none may outlast the program.
    dialog->QDialog::done(QDialog::Rejected);
}

} // namespace

ModalWindowsEnder::ModalWindowsEnder(QWidget* keep) : m_keep(keep)
{
    qApp->installEventFilter(this);
    // Each nested loop ends as soon as the loops above it have returned, so
    // the order does not matter.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (IsModalToEnd(widget) && widget->isVisible())
            End(static_cast<QDialog*>(widget));
}

ModalWindowsEnder::~ModalWindowsEnder()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ModalWindowsEnder::IsModalToEnd(const QWidget* widget) const
{
    return widget && widget != m_keep && qobject_cast<const QDialog*>(widget) && widget->isWindow() &&
           widget->windowModality() != Qt::NonModal;
}

bool ModalWindowsEnder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (IsModalToEnd(widget)) {
            // Queued: exec() shows the window before it starts its loop, and
            // the loop must be running for done() to end it.
            QPointer<QDialog> dialog = static_cast<QDialog*>(widget);
            QMetaObject::invokeMethod(
                this,
                [dialog] {
                    if (dialog && dialog->isVisible())
                        End(dialog);
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace q5::platform
