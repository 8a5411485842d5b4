#pragma once

#include "keycapture/keycapture.h"
#include "macroeditor/macroeditmessages.h"
#include "macros/macrorecorder.h"
#include "macros/macrorows.h"
#include "platform/scriptedrun.h"
#include "platform/windowmessage.h"
#include "platform/windowtimer.h"
#include "public/datafolder.h"
#include "skin/skinwindow.h"

#include <QFont>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace q5 {

class CBitmapBtn;
class CClrEdit;
class CListBoxEx;
class HookLibrary;

namespace platform {
class FileDialogs;
} // namespace platform

// The modal window in which a macro is recorded through the key hook, its
// rows are edited, its pauses and repeat are chosen and it is saved under a
// name. The opener fills the macro buffer (empty for a new macro) and sets the
// new-macro flag, position, name and repeat before running it; the result is
// Ok after a save by OK or Close, else Cancel.
//
// The rows and their operations are MacroRows; the recording is
// MacroRecorder. This window owns the controls, the hook calls and the save
// and close logic.
class CMacroEdit : public CSkinWindow
{
    Q_OBJECT

public:
    enum Result
    {
        Ok = 1,
        Cancel = 2
    };

    // Position records of "BUTTON_POS" (and caption keys of
    // "STRING_MACRO_EDIT" for 1 to 25).
    enum Control
    {
        kSaveAs = 1,
        kSave = 2,
        kCancel = 3,
        kOk = 4,
        kTitle = 5,
        kSelectAll = 6,
        kSelectNone = 7,
        kMoveUp = 8,
        kMoveDown = 9,
        kDelete = 10,
        kCopy = 11,
        kInsertKey = 12,
        kPaste = 13,
        kRecord = 14,
        kStop = 15,
        kApplyDelay = 19,
        kCustomDelay = 26,
        kShortDelay = 27,
        kRepeatLamp = 28,
        kRepeatWhileHeld = 29,
        kRepeatCount = 30,
        kClose = 31,
        kLastButton = 31,
        kList = 32,
        kNameField = 33,
        kDelayField = 34,
        kRepeatField = 35,
    };

    static constexpr platform::WindowTimers::TimerId kDelayCapTimer = 1;
    static constexpr int kDelayCapPeriodMs = 200;
    static constexpr int kMaxDelayMs = 12750;
    static constexpr int kMaxRepeat = 32767;
    static constexpr int kMaxNameLength = 15;

    // `buffer` and `names` are the program's macro buffer and macro list,
    // edited in place. Without a hook library nothing is recorded and no key
    // can be captured; without file dialogs the desktop's are used.
    CMacroEdit(MacroBuffer& buffer, MacroNameList& names, const DataFolder& folder, HookLibrary* hook,
               platform::FileDialogs* fileDialogs, QWidget* parent);
    ~CMacroEdit() override;

    // Set by the opener before the run.
    void SetNewMacro(bool isNew) { m_newMacro = isNew; }
    void SetPosition(const QPoint& topLeft) { m_position = topLeft; }
    void SetName(const QString& name) { m_initialName = name; }
    void SetRepeat(int repeatType, int repeatTime);

    // Runs the window modally and returns Ok or Cancel. While a
    // ScriptedMacroEdit lives, the window is shown without a modal loop and
    // the script answers instead.
    int Run();

    // The window's set-up before it is first shown: hooks, names, rows.
    // exec() and show() run it; it runs once.
    void OnInitDialog();

    // Handles one report of the key hook (key or mouse): recording, or the
    // key capture of Insert key. True when it recorded an event.
    bool RecordReport(platform::WParam wParam, platform::LParam lParam);

    bool isModified() const { return m_modified; }
    bool isNewMacro() const { return m_newMacro; }
    // Every name a macro was saved under in this run, in order; the buttons
    // that carry those macros take the saved events.
    const QStringList& writtenNames() const { return m_writtenNames; }
    bool isRecording() const { return m_recorder.recording(); }
    int repeatType() const { return m_repeatType; }
    const MacroRows& rows() const { return m_rows; }
    MacroRecorder& recorder() { return m_recorder; }
    CBitmapBtn* button(int key) const;
    CListBoxEx* list() const { return m_list; }
    CClrEdit* nameField() const { return m_name; }
    CClrEdit* delayField() const { return m_delay; }
    CClrEdit* repeatField() const { return m_repeat; }

    // The list box entry data of the rows' arrows.
    static std::int64_t EntryDataOf(RowArrow arrow) { return std::int64_t(arrow); }

public slots:
    void accept() override { done(Ok); }
    void reject() override { done(Cancel); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class SaveOutcome
    {
        Saved,
        Refused, // a warning was shown; the editor stays open
    };

    void CreateControls();
    void OnButton(int key);
    bool HandleKey(QEvent* event);

    void OnHookReport(platform::WParam wParam, platform::LParam lParam);

    void OnRecord();
    void OnStop();
    void StopRecording();
    void OnSave();
    void OnOk();
    void OnClose();
    void OnSaveAs();
    void OnRepeatType(int type);
    void OnDelayMode(bool custom);
    void OnInsertKey();
    void OnApplyDelay();
    void RunRowOperation(MacroRows::Result (MacroRows::*operation)());
    bool ShowResult(MacroRows::Result result);

    SaveOutcome SaveUnder(const QString& name);
    // Saves under the name field's text, the presses and releases paired
    // first when `mustBalance`; the user is told what stops it. True when saved.
    bool SaveUnderNameField(bool mustBalance);
    void ShowRepeatIndicators();
    void SetEditingEnabled(bool enabled);

    // List <-> rows.
    void TakeSelection();
    void ShowRows();
    void ShowLastRecorded();

    MacroBuffer& m_buffer;
    MacroNameList& m_names;
    DataFolder m_folder;
    HookLibrary* m_hook;
    platform::FileDialogs* m_fileDialogs;
    std::unique_ptr<platform::FileDialogs> m_ownFileDialogs;

    MacroRows m_rows;
    MacroRecorder m_recorder;
    KeyCapture m_capture;

    bool m_newMacro = false;
    QPoint m_position;
    QString m_initialName;
    int m_repeatType = 2;
    int m_repeatTime = 1;
    bool m_modified = false;
    QStringList m_writtenNames;
    bool m_initialised = false;
    // Names this run has saved a new macro under: saving again under one of
    // them overwrites what this run wrote instead of being refused.
    QSet<QString> m_savedNames;

    std::array<CBitmapBtn*, kLastButton + 1> m_buttons{}; // by key; [0] unused
    CListBoxEx* m_list = nullptr;
    CClrEdit* m_name = nullptr;
    CClrEdit* m_delay = nullptr;
    CClrEdit* m_repeat = nullptr;
    QFont m_fieldFont;
    platform::WindowTimers m_timers;
};

// For tests of windows that open the macro editor: CMacroEdit::Run shows
// the editor as its opener set it up and answers with the script, unless the
// script ended the editor itself.
using ScriptedMacroEdit = platform::ScriptedRun<CMacroEdit>;

} // namespace q5
