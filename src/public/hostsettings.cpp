/*
 * Reads and writes the user's mouse choices in one INI file. HostSettings holds nothing but the
 * path: each call goes through its own CIniFile, so this class keeps no values between calls, and
 * the setters pass on the result of the write.
 */
#include "public/hostsettings.h"

#include "public/datafolder.h"
#include "public/inifile.h"

#include <QStringList>

#include <algorithm>

namespace q5 {

using namespace hostsettings;

HostSettings::HostSettings(const DataFolder& folder) : m_path(folder.root() + FileName()) {}

QString HostSettings::Use() const
{
    const QString use = CIniFile(m_path).GetString(kUseSection, kUseKey, kAuto);
    return use.isEmpty() ? kAuto : use;
}

bool HostSettings::SetUse(const QString& nameOrAuto)
{
    return CIniFile(m_path).WriteString(kUseSection, kUseKey, nameOrAuto);
}

MouseSettings HostSettings::Mouse(const QString& id) const
{
    const CIniFile file(m_path);
    MouseSettings m;
    // A negative figure becomes 0, which means not told.
    m.dpi = std::max(0, file.GetInt(MouseSection(id), kDpiKey, 0));
    const QStringList pairs = file.GetString(MouseSection(id), kLearnedKey).split(u',', Qt::SkipEmptyParts);
    // From "275:4,276:9" only {275, 4} is kept, since buttons run from 1 to 8.
    for (const QString& pair : pairs) {
        const QStringList parts = pair.split(u':');
        bool okCode = false, okButton = false;
        const int code = parts.value(0).toInt(&okCode);
        const int button = parts.value(1).toInt(&okButton);
        // A damaged entry is skipped; the button keeps its usual number.
        if (parts.size() == 2 && okCode && okButton && code > 0 && code < 0x300 && button >= 1 && button <= 8)
            m.learned.append({code, button});
    }
    return m;
}

bool HostSettings::SetDpi(const QString& id, int dpi)
{
    return CIniFile(m_path).WriteInt(MouseSection(id), kDpiKey, dpi);
}

bool HostSettings::SetLearned(const QString& id, const QList<QPair<int, int>>& learned)
{
    // Builds the form Mouse() parses; an empty list gives empty text, which splits into no pairs.
    QStringList pairs;
    for (const auto& [code, button] : learned)
        pairs << QStringLiteral("%1:%2").arg(code).arg(button);
    return CIniFile(m_path).WriteString(MouseSection(id), kLearnedKey, pairs.join(u','));
}

} // namespace q5
