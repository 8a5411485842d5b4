#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// device-state.ini in the data folder: what a device host made of the current
// profile, written whole after every take-over. The stand-in writes the
// profile's part; the real host adds what it could not do and the mice it sees,
// which `q5ctl device` reads back. The section and key names live here only.

namespace q5 {

struct SettingsRecord;

namespace devicestate {

inline QString FileName()
{
    return QStringLiteral("device-state.ini");
}

inline const QString kDevice = QStringLiteral("Device");
inline const QString kHost = QStringLiteral("Host");
inline const QString kMice = QStringLiteral("Mice");

// Keys of [Host].
inline const QString kKind = QStringLiteral("Kind");
inline const QString kApplied = QStringLiteral("Applied");
inline const QString kReason = QStringLiteral("Reason");
inline const QString kNotApplied = QStringLiteral("NotApplied");
inline const QString kProblems = QStringLiteral("Problems");
inline const QString kProgramsNotStarted = QStringLiteral("ProgramsNotStarted");
inline const QString kLed = QStringLiteral("LedLit");
// Keys of [Mice] and of each [MouseN].
inline const QString kCount = QStringLiteral("Count");
inline const QString kName = QStringLiteral("Name");
inline const QString kId = QStringLiteral("Id");
inline const QString kNode = QStringLiteral("Node");
inline const QString kTaken = QStringLiteral("Taken");
inline const QString kWhy = QStringLiteral("Why");
inline const QString kReferenceDpi = QStringLiteral("ReferenceDpi");
inline const QString kDpiHint = QStringLiteral("HardwareDpi");

inline QString MouseSection(int index)
{
    return QStringLiteral("Mouse%1").arg(index + 1);
}

} // namespace devicestate

// One input device a host looked at.
struct SeenMouse
{
    QString name;
    QString id; // vendor:product, four hex digits each
    QString node;
    bool taken = false;
    QString why;          // why taken or not
    int referenceDpi = 0; // what motion is scaled against
    int hardwareDpi = 0;  // the hardware database's figure, 0 when none
};

// What only a real host knows.
struct HostReport
{
    QString kind;
    bool applied = false;
    QString reason;         // why nothing reached a mouse, when nothing did
    QStringList notApplied; // settings no software can give a mouse, each with its reason
    QStringList problems;   // what was wrong in the files and what was done instead
    int programsNotStarted = 0;
    bool ledLit = true;
    QList<SeenMouse> mice;
};

// The readable record of what is programmed for group `groupIndex` of
// `record`; with `report`, the host's own sections too.
QByteArray DeviceStateText(const SettingsRecord& record, const QString& profileName, int groupIndex,
                           const HostReport* report = nullptr);

// An LED colour as stored (0x00BBGGRR), shown as the usual #RRGGBB.
QString LedColorText(std::uint32_t bgr);

// The host's part read back; an absent or unreadable file gives an empty
// report whose kind is empty.
HostReport ReadHostReport(const QString& path);

} // namespace q5
