#pragma once

#include <QList>
#include <QPair>
#include <QString>

// mousehost.ini in the data folder: the user's choices for the real device
// host that no profile holds, because they belong to the mouse on this desk,
// not to a set-up: which mouse to take, each mouse's own resolution, and
// buttons learnt on it. Written by q5ctl and the tray program, read by the
// host when told (kHostSettingsChanged) and when it starts.

namespace q5 {

class DataFolder;

namespace hostsettings {
inline QString FileName()
{
    return QStringLiteral("mousehost.ini");
}
inline const QString kUseSection = QStringLiteral("Mouse");
inline const QString kUseKey = QStringLiteral("Use");
inline const QString kAuto = QStringLiteral("auto");
inline const QString kDpiKey = QStringLiteral("Dpi");
inline const QString kLearnedKey = QStringLiteral("Buttons");
// One section per mouse, named by its vendor:product.
inline QString MouseSection(const QString& id)
{
    return QStringLiteral("Mouse %1").arg(id);
}
} // namespace hostsettings

struct MouseSettings
{
    int dpi = 0; // 0: not told
    // Kernel key code → button number, as learnt.
    QList<QPair<int, int>> learned;
};

class HostSettings
{
public:
    explicit HostSettings(const DataFolder& folder);

    // "auto", or the name of the one mouse to take.
    QString Use() const;
    bool SetUse(const QString& nameOrAuto);
    MouseSettings Mouse(const QString& id) const;
    bool SetDpi(const QString& id, int dpi);
    bool SetLearned(const QString& id, const QList<QPair<int, int>>& learned);

private:
    QString m_path;
};

} // namespace q5
