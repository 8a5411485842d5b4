#pragma once

#include "public/warning.h"
#include "skin/skinwindow.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

namespace q5 {

class CBitmapBtn;

// The program's message box: message `message` of "STRING_WARNING" in the
// skin's string table, with one button (kind 1, acknowledge) or two (kind 2,
// confirm / cancel). It opens at the screen's top-left corner, not over its
// parent, as the skins were drawn for.
class CWarningDlg : public CSkinWindow
{
    Q_OBJECT

public:
    enum Result
    {
        Ok = 1,
        Cancel = 2,
        // Escape, or the box closed by the window manager: the question is
        // taken back rather than answered. Only Ask tells it from Cancel.
        Dismissed = 3
    };
    enum Kind
    {
        OneButton = 1,
        TwoButtons = 2
    };

    // Kinds other than 1 and 2 have no skin; they are shown as kind 2.
    CWarningDlg(QWidget* parent, Warning message, int kind, const QString& argument = QString());

    // Runs the box modally and returns Ok or Cancel (closing it any other
    // way counts as Cancel). While a ScriptedWarnings lives, no window opens
    // and the script answers instead.
    // `argument`, when given, takes the place of "%1" in the message.
    static int Show(QWidget* parent, Warning message, int kind, const QString& argument = QString());
    // The same, but returns Dismissed when the user neither confirmed nor
    // declined, for questions whose "no" throws work away.
    static int Ask(QWidget* parent, Warning message, int kind, const QString& argument = QString());

    Warning message() const { return m_message; }
    int kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    const QFont& messageFont() const { return m_font; }

    // Where the message is laid out, the same for every skin. Lines the
    // rectangle cannot hold are drawn below it, down to the buttons; a
    // message taller still is drawn smaller, then cut with an ellipsis.
    static QRect TextRect() { return QRect(73, 29, 300 - 73, 113 - 29); }

public slots:
    void accept() override { done(Ok); }
    void reject() override { done(Dismissed); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);

    Warning m_message;
    int m_kind;
    QString m_text;
    QFont m_font;
    CBitmapBtn* m_first = nullptr;
    CBitmapBtn* m_second = nullptr;
};

// For tests of windows that ask questions: while an object lives,
// CWarningDlg::Show opens no window, records what was asked and returns the
// queued answers in order, then Cancel. Objects nest; the newest answers.
class ScriptedWarnings
{
public:
    struct Request
    {
        Warning message;
        int kind;
        QString argument = QString();
        bool operator==(const Request&) const = default;
    };

    ScriptedWarnings();
    ~ScriptedWarnings();
    ScriptedWarnings(const ScriptedWarnings&) = delete;
    ScriptedWarnings& operator=(const ScriptedWarnings&) = delete;

    // CWarningDlg::Ok, CWarningDlg::Cancel or CWarningDlg::Dismissed (which
    // Show reports as Cancel).
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<Request>& requests() const { return m_requests; }
    // The messages asked, in order.
    std::vector<Warning> messages() const;
    std::size_t pendingAnswers() const { return m_answers.size(); }

    // The script in force, or null.
    static ScriptedWarnings* Active();
    int Answer(Warning message, int kind, const QString& argument = QString());

private:
    std::deque<int> m_answers;
    std::vector<Request> m_requests;
    ScriptedWarnings* m_previous;
};

} // namespace q5
