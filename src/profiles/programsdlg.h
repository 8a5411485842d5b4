#pragma once

#include "public/applinks.h"
#include "skin/skinwindow.h"
#include "skin/windowdrag.h"

namespace q5 {

class CBitmapBtn;
class CListBoxEx;

namespace platform {
class FileDialogs;
}

// The programs whose windows, when in front, make one profile current: the
// list, "Add…" (an open-file dialog starting in /usr/bin), "Add running…" (a
// window on screen, CRunningWindowsDlg), "Remove" and "Close". Each change goes to app_profiles.ini at once;
// the tray program reads it at its next decision.
class CProgramsDlg : public CSkinWindow
{
    Q_OBJECT

public:
    enum Control
    {
        kAdd = 1,
        kRemove = 2,
        kClose = 3,
        kList = 4,
        kHeading = 5,
        kAddRunning = 6,
    };
    static QString StartFolder() { return QStringLiteral("/usr/bin"); }

    CProgramsDlg(const QString& profile, const DataFolder& folder, platform::FileDialogs& fileDialogs,
                 QWidget* parent = nullptr);

    CListBoxEx* List() const { return m_list; }
    CBitmapBtn* Button(Control key) const;
    void RefreshList();
    void OnAdd();
    void OnAddRunning();
    void OnRemove();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Tells the user why a change did not happen; true when it did.
    bool Report(AppLinks::Outcome outcome);
    void LinkAndSelect(const QString& program);
    void UpdateButtons();

    QString m_profile;
    AppLinks m_links;
    platform::FileDialogs& m_fileDialogs;
    CListBoxEx* m_list = nullptr;
    CBitmapBtn* m_add = nullptr;
    CBitmapBtn* m_addRunning = nullptr;
    CBitmapBtn* m_remove = nullptr;
    CBitmapBtn* m_close = nullptr;
    WindowDrag m_drag{this};
};

} // namespace q5
