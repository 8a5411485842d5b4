#include "cli/cli.h"

#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "public/inidocument.h"

#include <QFileInfo>

#include <cstdio>

namespace q5::cli {

void PrintOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

void PrintOut(const QString& text)
{
    PrintOut(text.toUtf8());
}

int Fail(const QString& message)
{
    const QByteArray line = QStringLiteral("q5ctl: %1\n").arg(message).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    return kExitFailed;
}

qint64 ParseNumber(const QString& text, qint64 min, qint64 max, const QString& what)
{
    const auto bad = [&] {
        return UsageError{QStringLiteral("%1 must be a number from %2 to %3, not '%4'")
                              .arg(what)
                              .arg(min)
                              .arg(max)
                              .arg(text)};
    };
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.mid(1);
    int base = 10;
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    // Checked by hand: Qt's converters would also take blanks around the
    // digits, and more than 15 digits cannot be in any range asked for here.
    if (digits.isEmpty() || digits.size() > 15)
        throw bad();
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = HexDigitValue(c.unicode());
        if (d < 0 || d >= base)
            throw bad();
        value = value * base + d;
    }
    if (negative)
        value = -value;
    if (value < min || value > max)
        throw bad();
    return value;
}

QString HexByte(std::uint8_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, u'0');
}

bool CheckFileReadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        Fail(QStringLiteral("%1 does not exist").arg(path));
        return false;
    }
    if (!info.isFile() || !info.isReadable()) {
        Fail(QStringLiteral("%1 is not a readable file").arg(path));
        return false;
    }
    return true;
}

bool CheckSafeName(const QString& name, NamedFile kind)
{
    if (IsStorableName(name))
        return true;
    Fail(QStringLiteral("'%1' cannot be a %2 name: it is empty, '.' or '..', holds '/', '\\' or a "
                        "control character, begins or ends with a blank, is in double quotes, or is "
                        "longer than %3 bytes")
             .arg(name, kind == NamedFile::Profile ? QStringLiteral("profile") : QStringLiteral("macro"),
                  QString::number(kMaxNameBytes)));
    return false;
}

std::optional<QString> SourceFile(const Invocation& call, NamedFile kind)
{
    const bool isProfile = kind == NamedFile::Profile;
    if (call.file && !call.args.isEmpty())
        throw UsageError{QStringLiteral("'%1' takes a NAME or --file PATH, not both").arg(call.command)};
    if (!call.file && call.args.isEmpty())
        throw UsageError{QStringLiteral("'%1' needs a NAME or --file PATH").arg(call.command)};

    QString path;
    if (call.file) {
        path = *call.file;
    } else {
        const QString& name = call.args.front();
        if (!CheckSafeName(name, kind))
            return std::nullopt;
        path = *(isProfile ? call.folder.profilePath(name) : call.folder.macroPath(name));
    }

    if (!CheckFileReadable(path))
        return std::nullopt;
    return path;
}

bool CheckProgramClosed()
{
    // The configuration program keeps the profile list, the macro list and
    // the profile in use in memory and writes them whole: a change made
    // beside it would be undone by its next change, and no message asks it
    // to read them again.
    if (!platform::WindowBus::Find(platform::bus::MainWindowTitle()))
        return true;
    Fail(QStringLiteral("the configuration program is running and keeps its own copy of the lists and of the "
                        "profile in use; close it first, or make the change in its window"));
    return false;
}

} // namespace q5::cli
