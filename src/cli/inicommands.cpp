#include "cli/cli.h"

#include "public/inidocument.h"
#include "public/inifile.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <vector>

namespace q5::cli {
namespace {

// The largest block the INI reader decodes.
constexpr qint64 kMaxStructBytes = qint64(1) << 24;

// A missing file reads as an empty one, as the Windows reader has it: every
// get then prints its default. Something that is there but cannot be read
// would silently do the same, so that is refused.
bool CheckReadable(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        Fail(QStringLiteral("%1 is not a readable file").arg(path));
        return false;
    }
    return true;
}

// `write` is called on a scratch document first, so that a value the INI
// format refuses gets its own message instead of looking like a disk error.
template <typename Write> int WriteValue(const Invocation& call, Write write)
{
    const QString& path = call.args[0];
    IniDocument probe;
    if (!write(probe)) {
        return Fail(
            QStringLiteral("refused to write [%1] %2: a line break or NUL in the value, '=' in the key, "
                           "']' in the section, or an empty name would break the file")
                .arg(call.args[1], call.args[2]));
    }
    CIniFile file(path);
    if (!write(file))
        return Fail(QStringLiteral("could not write %1").arg(path));
    return kExitOk;
}

} // namespace

int IniGet(const Invocation& call)
{
    const QStringList& a = call.args;
    if (!CheckReadable(a[0]))
        return kExitFailed;
    PrintOut(CIniFile(a[0]).GetString(a[1], a[2], a.value(3)) + u'\n');
    return kExitOk;
}

int IniGetInt(const Invocation& call)
{
    const QStringList& a = call.args;
    const auto def = static_cast<int>(ParseNumber(a[3], INT_MIN, INT_MAX, QStringLiteral("DEFAULT")));
    if (!CheckReadable(a[0]))
        return kExitFailed;
    PrintOut(QString::number(CIniFile(a[0]).GetInt(a[1], a[2], def)) + u'\n');
    return kExitOk;
}

int IniGetStruct(const Invocation& call)
{
    const QStringList& a = call.args;
    const auto size = static_cast<std::size_t>(ParseNumber(a[3], 0, kMaxStructBytes, QStringLiteral("SIZE")));
    if (!CheckReadable(a[0]))
        return kExitFailed;
    std::vector<char> bytes(size);
    if (!CIniFile(a[0]).GetStruct(a[1], a[2], bytes.data(), size)) {
        return Fail(
            QStringLiteral("no valid %1-byte block at [%2] %3 in %4 (missing, wrong length or bad checksum)")
                .arg(size)
                .arg(a[1], a[2], a[0]));
    }
    const QByteArray hex = QByteArray(bytes.data(), static_cast<qsizetype>(size)).toHex().toUpper();
    PrintOut(hex + '\n');
    return kExitOk;
}

int IniSet(const Invocation& call)
{
    const QStringList& a = call.args;
    return WriteValue(call, [&](auto& ini) { return ini.WriteString(a[1], a[2], a[3]); });
}

int IniSetInt(const Invocation& call)
{
    const QStringList& a = call.args;
    const auto value = static_cast<int>(ParseNumber(a[3], INT_MIN, INT_MAX, QStringLiteral("N")));
    return WriteValue(call, [&](auto& ini) { return ini.WriteInt(a[1], a[2], value); });
}

int IniSetStruct(const Invocation& call)
{
    const QStringList& a = call.args;
    const QString& hex = a[3];
    // QByteArray::fromHex skips what is not a digit, so check first.
    const bool digitsOnly =
        std::all_of(hex.cbegin(), hex.cend(), [](QChar c) { return HexDigitValue(c.unicode()) >= 0; });
    if (hex.size() % 2 != 0 || !digitsOnly)
        throw UsageError{QStringLiteral("HEX must be an even number of hex digits, not '%1'").arg(hex)};
    if (hex.size() / 2 > kMaxStructBytes)
        throw UsageError{QStringLiteral("HEX holds more than %1 bytes").arg(kMaxStructBytes)};
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return WriteValue(call, [&](auto& ini) {
        return ini.WriteStruct(a[1], a[2], bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
}

} // namespace q5::cli
