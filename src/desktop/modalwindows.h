#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace q5::platform {

// Ends the program's modal windows for as long as the object lives: those
// open when it is made, and each one that opens later, as soon as it shows.
// Each ends with QDialog::Rejected, as if cancelled, so the code waiting on
// it goes on as after a Cancel. `keep` (the window that is ending the run)
// is left alone.
//
// A program asked to end must not wait for an answer nobody will give; a
// window that opens after the request (the message after an unanswered
// apply) would hold the run up just the same.
class ModalWindowsEnder : public QObject
{
public:
    explicit ModalWindowsEnder(QWidget* keep);
    ~ModalWindowsEnder() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsModalToEnd(const QWidget* widget) const;

    QPointer<QWidget> m_keep;
};

} // namespace q5::platform
