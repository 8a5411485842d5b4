/*
 * Turns a settings record, and optionally a host's own report, into INI text, and reads the host's
 * part back from a file. DeviceStateText fills an in-memory IniDocument and returns its bytes,
 * leaving it to the caller to store them. WriteHost and ReadHostReport are mirror images: they
 * share the key names in devicestate and the bar-joined form of lists, so a change to one needs
 * the same change in the other. The profile's part is written here but not read back.
 */
#include "public/devicestate.h"

#include "public/fixedtext.h"
#include "public/inidocument.h"
#include "public/inifile.h"
#include "public/settingsrecord.h"

#include <algorithm>

namespace q5 {

namespace {

QString Hex(const std::uint8_t* data, int size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), size).toHex().toUpper());
}

// Lists are kept on one line each; a bar cannot occur in what we put there.
constexpr char16_t kListSeparator = u'|';

void WriteHost(IniDocument& doc, const HostReport& report)
{
    using namespace devicestate;
    doc.WriteString(kHost, kKind, report.kind);
    doc.WriteInt(kHost, kApplied, report.applied ? 1 : 0);
    // Empty texts and lists get no key at all; ReadHostReport falls back to an empty string, so
    // the report comes back the same.
    if (!report.reason.isEmpty())
        doc.WriteString(kHost, kReason, report.reason);
    if (!report.notApplied.isEmpty())
        doc.WriteString(kHost, kNotApplied, report.notApplied.join(kListSeparator));
    if (!report.problems.isEmpty())
        doc.WriteString(kHost, kProblems, report.problems.join(kListSeparator));
    doc.WriteInt(kHost, kProgramsNotStarted, report.programsNotStarted);
    doc.WriteInt(kHost, kLed, report.ledLit ? 1 : 0);
    // The reader learns from this count how many mouse sections to look for. They are numbered
    // from 1, so mice[0] goes into [Mouse1].
    doc.WriteInt(kMice, kCount, static_cast<int>(report.mice.size()));
    for (int i = 0; i < report.mice.size(); ++i) {
        const SeenMouse& m = report.mice[i];
        const QString sec = MouseSection(i);
        doc.WriteString(sec, kName, m.name);
        doc.WriteString(sec, kId, m.id);
        doc.WriteString(sec, kNode, m.node);
        doc.WriteInt(sec, kTaken, m.taken ? 1 : 0);
        doc.WriteString(sec, kWhy, m.why);
        doc.WriteInt(sec, kReferenceDpi, m.referenceDpi);
        doc.WriteInt(sec, kDpiHint, m.hardwareDpi);
    }
}

QStringList SplitList(const QString& text)
{
    // Splitting an empty string would give a list holding one empty entry, so empty text is turned
    // into an empty list first.
    return text.isEmpty() ? QStringList() : text.split(kListSeparator);
}

} // namespace

QString LedColorText(std::uint32_t bgr)
{
    // Red sits in the lowest byte, so the bytes come out in reverse order: 0x00332211 gives
    // "#112233".
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QByteArray DeviceStateText(const SettingsRecord& record, const QString& profileName, int groupIndex,
                           const HostReport* report)
{
    // An index outside the groups, such as -1, selects the record's own current group. Everything
    // below reads from this one group.
    const int gi = (groupIndex >= 0 && groupIndex < kGroupCount) ? groupIndex : CurrentGroupIndex(record);
    const SettingsGroup& g = record.groups[gi];
    IniDocument doc;
    const QString dev = devicestate::kDevice;
    doc.WriteString(dev, QStringLiteral("Profile"), profileName);
    // Groups, stages and buttons count from 0 in memory and from 1 in the text.
    doc.WriteInt(dev, QStringLiteral("Group"), gi + 1);
    doc.WriteInt(dev, QStringLiteral("PollingRate"), static_cast<int>(record.PollingRate));

    const QString dpi = QStringLiteral("DPI");
    doc.WriteInt(dpi, QStringLiteral("Selected"), static_cast<int>(g.DPI));
    doc.WriteInt(dpi, QStringLiteral("CurrentX"), static_cast<int>(g.DPICurrentX));
    doc.WriteInt(dpi, QStringLiteral("CurrentY"), static_cast<int>(g.DPICurrentY));
    for (int i = 0; i < kDpiStageCount; ++i) {
        const DpiStage& s = g.DPIStageValue[i];
        // X and Y go out as stored resolution steps, not as DPI: an enabled stage at step 18 on
        // both axes reads "on,18,18".
        doc.WriteString(dpi, QStringLiteral("Stage%1").arg(i + 1),
                        QStringLiteral("%1,%2,%3")
                            .arg(s.enabled ? QStringLiteral("on") : QStringLiteral("off"))
                            .arg(s.X)
                            .arg(s.Y));
    }

    const QString led = QStringLiteral("LED");
    doc.WriteInt(led, QStringLiteral("State"), static_cast<int>(g.LedState));
    doc.WriteInt(led, QStringLiteral("Flash"), static_cast<int>(g.FlashState));
    doc.WriteString(led, QStringLiteral("Color"), LedColorText(g.LedColor));

    for (int j = 0; j < kButtonCount; ++j) {
        const ButtonAssignment& b = g.buttons[j];
        const QString sec = QStringLiteral("Button%1").arg(j + 1);
        doc.WriteInt(sec, QStringLiteral("Function"), b.ButtonFunc);
        // The function decides what the other fields mean: ButtonID is a key usage here and the
        // repeat count for a macro. Fields that have no meaning for the function are left out, and
        // functions other than these three write their code alone.
        if (b.ButtonFunc == FUNC_SINGLE_KEY) {
            doc.WriteString(sec, QStringLiteral("Key"),
                            QStringLiteral("0x%1").arg(b.ButtonID, 2, 16, QLatin1Char('0')));
        } else if (b.ButtonFunc == FUNC_MACRO) {
            doc.WriteString(sec, QStringLiteral("Macro"), FixedTextToString(b.MacroName));
            doc.WriteInt(sec, QStringLiteral("RepeatType"), b.RepeatType);
            doc.WriteInt(sec, QStringLiteral("RepeatTime"), b.ButtonID);
            // KeyNumber is taken as a count of bytes and must not exceed the size of KeySequence,
            // as Hex does no check of its own.
            doc.WriteString(sec, QStringLiteral("Events"), Hex(b.KeySequence, b.KeyNumber));
        } else if (b.ButtonFunc == FUNC_RUN_PROGRAM) {
            doc.WriteString(sec, QStringLiteral("Program"), FixedTextToString(b.Path));
        }
    }
    if (report)
        WriteHost(doc, *report);
    return doc.Serialize();
}

HostReport ReadHostReport(const QString& path)
{
    using namespace devicestate;
    const CIniFile file(path);
    const IniDocument& doc = file.Snapshot();
    HostReport r;
    r.kind = doc.GetString(kHost, kKind, QString());
    r.applied = doc.GetInt(kHost, kApplied, 0) != 0;
    r.reason = doc.GetString(kHost, kReason, QString());
    r.notApplied = SplitList(doc.GetString(kHost, kNotApplied, QString()));
    r.problems = SplitList(doc.GetString(kHost, kProblems, QString()));
    r.programsNotStarted = doc.GetInt(kHost, kProgramsNotStarted, 0);
    // A missing key counts as lit, matching HostReport's default, whereas the other flags default
    // to false.
    r.ledLit = doc.GetInt(kHost, kLed, 1) != 0;
    // The count is plain text in a file, so it is forced into 0..64 before it drives the loop: -3
    // reads no mice and 1000 reads 64. Numbers without a section yield entries with default
    // values.
    const int count = std::clamp(doc.GetInt(kMice, kCount, 0), 0, 64);
    for (int i = 0; i < count; ++i) {
        const QString sec = MouseSection(i);
        SeenMouse m;
        m.name = doc.GetString(sec, kName, QString());
        m.id = doc.GetString(sec, kId, QString());
        m.node = doc.GetString(sec, kNode, QString());
        m.taken = doc.GetInt(sec, kTaken, 0) != 0;
        m.why = doc.GetString(sec, kWhy, QString());
        m.referenceDpi = doc.GetInt(sec, kReferenceDpi, 0);
        m.hardwareDpi = doc.GetInt(sec, kDpiHint, 0);
        r.mice.push_back(m);
    }
    return r;
}

} // namespace q5
