// The macro editor's costs a user waits for: opening the editor on a full
// macro (40 events), one hook report until its row is shown, and each row
// operation on a full macro. Runs offscreen on the built skin set.
#include "macroeditor/macroedit.h"

#include "dialogs/warningdlg.h"
#include "keycapture/keycapture.h"
#include "macros/keytables.h"
#include "platform/services.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace q5;

namespace {

// 40 events: presses and releases of A with 100 ms between.
void FillFull(MacroBuffer& buffer, int events = MaxMacroEvents)
{
    ClearMacroBuffer(buffer);
    for (int i = 0; i < events; ++i) {
        buffer.entries[2 * i] = MacroEntry{std::uint8_t(i % 2 == 0 ? 1 : 0), 0x14};
        if (i + 1 < events)
            buffer.entries[2 * i + 1] = MacroEntry{2, kKeyDelay};
    }
    buffer.entryCount = 2 * events - 1;
}

struct Folder
{
    QTemporaryDir dir;
    DataFolder data{dir.path() + QStringLiteral("/")};
};

void BM_OpenEditorWithFullMacro(benchmark::State& state)
{
    Folder folder;
    MacroBuffer buffer{};
    MacroNameList names;
    platform::ScriptedFileDialogs dialogs;
    for (auto _ : state) {
        FillFull(buffer);
        CMacroEdit editor(buffer, names, folder.data, nullptr, &dialogs, nullptr);
        editor.SetName(QStringLiteral("Full"));
        editor.OnInitDialog();
        benchmark::DoNotOptimize(editor.list()->count());
    }
}
BENCHMARK(BM_OpenEditorWithFullMacro)->Unit(benchmark::kMillisecond);

// A posted key report until the list shows its row.
void BM_HookReportToRow(benchmark::State& state)
{
    Folder folder;
    MacroBuffer buffer{};
    MacroNameList names;
    platform::ScriptedFileDialogs dialogs;
    ScriptedWarnings warnings;
    CMacroEdit editor(buffer, names, folder.data, nullptr, &dialogs, nullptr);
    editor.OnInitDialog();
    std::uint32_t now = 1000;
    editor.recorder().SetClock([&now] { return now; });
    int events = MaxMacroEvents;
    for (auto _ : state) {
        if (events == MaxMacroEvents) {
            state.PauseTiming();
            // A new recording before the limit would stop this one.
            editor.button(CMacroEdit::kStop)->click();
            editor.button(CMacroEdit::kRecord)->click();
            events = 0;
            state.ResumeTiming();
        }
        now += 120;
        platform::PostWindowMessage(&editor, WM_KEYHOOK_REPORT, 0x41, events % 2 ? 0x80 : 0);
        QCoreApplication::sendPostedEvents(&editor, platform::WindowMessageEvent::EventType());
        ++events;
        benchmark::DoNotOptimize(editor.list()->count());
    }
}
BENCHMARK(BM_HookReportToRow)->Unit(benchmark::kMicrosecond);

// One button of the editor pressed on a full macro, with the selection the
// operation needs. Each iteration opens a fresh editor outside the timing.
void BM_RowOperation(benchmark::State& state)
{
    const int key = int(state.range(0));
    Folder folder;
    MacroNameList names;
    platform::ScriptedFileDialogs dialogs;
    ScriptedWarnings warnings;
    // Paste needs room: it runs on 38 events.
    const int events = key == CMacroEdit::kPaste ? MaxMacroEvents - 2 : MaxMacroEvents;
    MacroBuffer buffer{};
    std::unique_ptr<CMacroEdit> opened;
    for (auto _ : state) {
        state.PauseTiming();
        opened.reset();
        FillFull(buffer, events);
        opened = std::make_unique<CMacroEdit>(buffer, names, folder.data, nullptr, &dialogs, nullptr);
        CMacroEdit& editor = *opened;
        editor.OnInitDialog();
        CListBoxEx* list = editor.list();
        list->clearSelection();
        if (key == CMacroEdit::kDelete || key == CMacroEdit::kCopy || key == CMacroEdit::kApplyDelay) {
            for (int i = 0; i < list->count(); i += 2)
                list->item(i)->setSelected(true);
        } else if (key == CMacroEdit::kPaste) {
            list->item(0)->setSelected(true);
            list->item(1)->setSelected(true);
            editor.button(CMacroEdit::kCopy)->click();
            list->clearSelection();
            list->item(list->count() / 2)->setSelected(true);
        } else {
            list->item(list->count() / 2)->setSelected(true);
        }
        state.ResumeTiming();
        editor.button(key)->click();
        benchmark::DoNotOptimize(list->count());
    }
}
BENCHMARK(BM_RowOperation)
    ->Arg(CMacroEdit::kSelectAll)
    ->Arg(CMacroEdit::kSelectNone)
    ->Arg(CMacroEdit::kMoveUp)
    ->Arg(CMacroEdit::kMoveDown)
    ->Arg(CMacroEdit::kDelete)
    ->Arg(CMacroEdit::kCopy)
    ->Arg(CMacroEdit::kPaste)
    ->Arg(CMacroEdit::kApplyDelay)
    ->Arg(CMacroEdit::kShortDelay)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
