#include "public/profilefile.h"

#include "public/datafolder.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/settingsrecord.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcProfiles, "q5.profiles", QtInfoMsg)

namespace q5 {

namespace {

const QString kSetting = QStringLiteral("Setting");

QString Key(const char16_t* name)
{
    return QString::fromUtf16(name);
}

QString GroupSection(int g)
{
    return QStringLiteral("GROUP%1").arg(g);
}

QString ButtonSection(int g, int n)
{
    return QStringLiteral("ButtonAssigned%1_%2").arg(g).arg(n);
}

// Where one group lives in a file: its section, the group number its buttons
// carry, and whether the mapping name belongs to it.
struct GroupPlace
{
    QString section;
    int buttonGroup;
    bool withName;
};

void WriteUnsigned(IniDocument& doc, const QString& section, const GroupScalar& k, const SettingsGroup& g)
{
    doc.WriteInt(section, Key(k.key), static_cast<int>(g.*(k.field)));
}

void ReadUnsigned(const IniDocument& doc, const QString& section, const GroupScalar& k, SettingsGroup& g)
{
    g.*(k.field) = static_cast<std::uint32_t>(doc.GetInt(section, Key(k.key), k.readDefault));
}

std::uint8_t ReadByte(const IniDocument& doc, const QString& section, const QString& key)
{
    return static_cast<std::uint8_t>(doc.GetInt(section, key, -1) & 0xFF);
}

void WriteGroup(IniDocument& doc, const SettingsGroup& g, const GroupPlace& place)
{
    for (const GroupScalar& k : kGroupScalars) {
        if (place.withName && k.field == &SettingsGroup::DPIStageNum)
            doc.WriteString(place.section, QStringLiteral("MappingName"), FixedTextToString(g.MappingName));
        WriteUnsigned(doc, place.section, k, g);
    }
    doc.WriteStruct(place.section, QStringLiteral("DPIStageValue"), g.DPIStageValue, sizeof(g.DPIStageValue));
    for (int n = 1; n <= kButtonCount; ++n) {
        const ButtonAssignment& b = g.buttons[n - 1];
        const QString bs = ButtonSection(place.buttonGroup, n);
        doc.WriteInt(bs, QStringLiteral("ButtonID"), b.ButtonID);
        doc.WriteInt(bs, QStringLiteral("RepeatType"), b.RepeatType);
        doc.WriteInt(bs, QStringLiteral("ButtonFunc"), b.ButtonFunc);
        doc.WriteInt(bs, QStringLiteral("KeyNumber"), b.KeyNumber);
        doc.WriteString(bs, QStringLiteral("MacroName"), FixedTextToString(b.MacroName));
        doc.WriteString(bs, QStringLiteral("Path"), FixedTextToString(b.Path));
        doc.WriteStruct(place.section, bs, b.KeySequence, sizeof(b.KeySequence));
    }
}

void ReadGroup(const IniDocument& doc, SettingsGroup& g, const GroupPlace& place)
{
    // The order does not matter: a read has no side effects.
    for (const GroupScalar& k : kGroupScalars)
        ReadUnsigned(doc, place.section, k, g);
    if (place.withName)
        StoreFixedText(g.MappingName, doc.GetString(place.section, QStringLiteral("MappingName"), QString()));
    // Cleared first, so a missing or damaged block leaves every stage
    // disabled and validation puts the defaults in.
    std::memset(g.DPIStageValue, 0, sizeof(g.DPIStageValue));
    doc.GetStruct(place.section, QStringLiteral("DPIStageValue"), g.DPIStageValue, sizeof(g.DPIStageValue));
    for (int n = 1; n <= kButtonCount; ++n) {
        ButtonAssignment& b = g.buttons[n - 1];
        const QString bs = ButtonSection(place.buttonGroup, n);
        b.ButtonID = doc.GetInt(bs, QStringLiteral("ButtonID"), -1);
        b.RepeatType = ReadByte(doc, bs, QStringLiteral("RepeatType"));
        b.ButtonFunc = ReadByte(doc, bs, QStringLiteral("ButtonFunc"));
        b.KeyNumber = ReadByte(doc, bs, QStringLiteral("KeyNumber"));
        StoreFixedText(b.MacroName, doc.GetString(bs, QStringLiteral("MacroName"), QString()));
        StoreFixedText(b.Path, doc.GetString(bs, QStringLiteral("Path"), QString()));
        // Not cleared first: a missing block keeps what the button had.
        doc.GetStruct(place.section, bs, b.KeySequence, sizeof(b.KeySequence));
    }
}

GroupPlace ProfileGroup(int g)
{
    return {GroupSection(g), g, true};
}

GroupPlace MappingGroup()
{
    return {QStringLiteral("GROUP"), 0, false};
}

} // namespace

void WriteProfileKeys(IniDocument& doc, const SettingsRecord& r)
{
    doc.WriteInt(kSetting, QStringLiteral("Profile"), static_cast<int>(r.Profile));
    doc.WriteInt(kSetting, QStringLiteral("TrayEnabled"), r.TrayEnabled);
    doc.WriteInt(kSetting, QStringLiteral("MouseButtons"), static_cast<int>(r.MouseButtons));
    doc.WriteInt(kSetting, QStringLiteral("PollingRate"), static_cast<int>(r.PollingRate));
    for (int g = 0; g < kGroupCount; ++g)
        WriteGroup(doc, r.groups[g], ProfileGroup(g));
}

void ReadProfileKeys(const IniDocument& doc, SettingsRecord& r)
{
    r.Profile = static_cast<std::uint32_t>(doc.GetInt(kSetting, QStringLiteral("Profile"), 0));
    r.TrayEnabled = doc.GetInt(kSetting, QStringLiteral("TrayEnabled"), -1);
    r.MouseButtons = static_cast<std::uint32_t>(doc.GetInt(kSetting, QStringLiteral("MouseButtons"), -1));
    r.PollingRate = static_cast<std::uint32_t>(doc.GetInt(kSetting, QStringLiteral("PollingRate"), -1));
    for (int g = 0; g < kGroupCount; ++g)
        ReadGroup(doc, r.groups[g], ProfileGroup(g));
}

void WriteMappingKeys(IniDocument& doc, const SettingsGroup& group)
{
    WriteGroup(doc, group, MappingGroup());
}

void ReadMappingKeys(const IniDocument& doc, SettingsGroup& group)
{
    ReadGroup(doc, group, MappingGroup());
}

ProfileSaveResult SaveProfile(const SettingsRecord& record, const QString& name, const DataFolder& folder,
                              PointerSettingsWriter& pointerSettings)
{
    const auto path = folder.profilePath(name);
    if (!path)
        return ProfileSaveResult::NotAFileName;
    CIniFile file(*path);
    const bool written = file.Edit([&](IniDocument& doc) {
        WriteProfileKeys(doc, record);
        return true;
    });
    // A save that did not reach the file changes nothing at all, so that the
    // desktop never runs with settings the profile does not hold.
    if (written && WriteWindowsMouseSettings(record, pointerSettings) < 0)
        qCWarning(lcProfiles) << "the desktop's pointer settings could not be written; profile" << name
                              << "is saved without them";
    return written ? ProfileSaveResult::Saved : ProfileSaveResult::NotWritten;
}

bool LoadProfile(SettingsRecord& record, const QString& name, const DataFolder& folder)
{
    const auto path = folder.profilePath(name);
    if (!path) {
        ReadProfileKeys(IniDocument(), record);
        return false;
    }
    CIniFile file(*path);
    ReadProfileKeys(file.Snapshot(), record);
    return true;
}

bool ExportMapping(const SettingsGroup& group, int /*groupIndex*/, const QString& path)
{
    CIniFile file(path);
    return file.Edit([&](IniDocument& doc) {
        WriteMappingKeys(doc, group);
        return true;
    });
}

namespace {

bool HoldsGroupKeys(const IniDocument& doc, const GroupPlace& place)
{
    const auto has = [&](const QString& key) { return doc.HasKey(place.section, key); };
    for (const GroupScalar& k : kGroupScalars)
        if (has(Key(k.key)))
            return true;
    if (has(QStringLiteral("DPIStageValue")))
        return true;
    if (place.withName && has(QStringLiteral("MappingName")))
        return true;
    for (int n = 1; n <= kButtonCount; ++n)
        if (has(ButtonSection(place.buttonGroup, n)))
            return true;
    return false;
}

} // namespace

bool HoldsMappingKeys(const IniDocument& doc)
{
    return HoldsGroupKeys(doc, MappingGroup());
}

bool HoldsProfileKeys(const IniDocument& doc)
{
    for (const char16_t* key : {u"Profile", u"TrayEnabled", u"MouseButtons", u"PollingRate"})
        if (doc.HasKey(kSetting, QString::fromUtf16(key)))
            return true;
    for (int g = 0; g < kGroupCount; ++g)
        if (HoldsGroupKeys(doc, ProfileGroup(g)))
            return true;
    return false;
}

bool ImportMapping(SettingsGroup& group, int /*groupIndex*/, const QString& path)
{
    CIniFile file(path);
    const IniDocument& doc = file.Snapshot();
    // Any other file would read as a group of defaults: buttons reset, the
    // LED black. Such a file is not taken for a mapping.
    if (!HoldsMappingKeys(doc))
        return false;
    ReadMappingKeys(doc, group);
    return true;
}

QByteArray ProfileText(const SettingsRecord& record)
{
    IniDocument doc;
    WriteProfileKeys(doc, record);
    return doc.Serialize();
}

} // namespace q5
