#include "public/processfacts.h"

#include <QFile>
#include <QFileInfo>

namespace q5 {

namespace {

// Far beyond any real command line or environment; a file growing without
// end (it cannot, but /proc is not ours) is cut there.
constexpr qint64 kMaxProcFile = 1 << 20;

QList<QByteArray> ReadNulSeparated(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.read(kMaxProcFile);
    if (data.endsWith('\0'))
        data.chop(1);
    if (data.isEmpty())
        return {};
    return data.split('\0');
}

const QString kSteamAppId = QStringLiteral("SteamAppId");
const QString kSteamCompatAppId = QStringLiteral("STEAM_COMPAT_APP_ID");
const QString kWinePrefix = QStringLiteral("WINEPREFIX");
const QString kSteamCompatData = QStringLiteral("STEAM_COMPAT_DATA_PATH");

// The file name at the end of a Windows or Unix path.
QString LastComponent(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

// "Z:\games\game.exe", as Wine sets argv[0] of every Windows program.
bool IsWindowsPath(const QString& arg)
{
    return arg.size() >= 3 && arg[0].isLetter() && arg[1] == u':' && (arg[2] == u'\\' || arg[2] == u'/');
}

bool NamesExe(const QString& arg)
{
    return arg.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) && LastComponent(arg).size() > 4;
}

bool IsSteamAppId(const QString& id)
{
    if (id.isEmpty() || id.size() > 10 || id == u"0")
        return false;
    for (const QChar c : id) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

const QStringList& ProcessFacts::KeptVariables()
{
    static const QStringList names{kSteamAppId, kSteamCompatAppId, kWinePrefix, kSteamCompatData};
    return names;
}

ProcessFacts ProcessFacts::OfProcess(qint64 pid, const QString& procRoot)
{
    ProcessFacts facts;
    if (pid <= 0)
        return facts;
    const QString dir = procRoot + u'/' + QString::number(pid) + u'/';
    QString exe = QFileInfo(dir + QStringLiteral("exe")).symLinkTarget();
    // A program replaced on disk while it runs (an update) keeps its path.
    const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    facts.executable = exe;
    for (const QByteArray& arg : ReadNulSeparated(dir + QStringLiteral("cmdline")))
        facts.commandLine.append(QString::fromLocal8Bit(arg));
    for (const QByteArray& entry : ReadNulSeparated(dir + QStringLiteral("environ"))) {
        const qsizetype eq = entry.indexOf('=');
        if (eq <= 0)
            continue;
        const QString name = QString::fromLocal8Bit(entry.left(eq));
        if (KeptVariables().contains(name))
            facts.environment.insert(name, QString::fromLocal8Bit(entry.mid(eq + 1)));
    }
    return facts;
}

QStringList ProcessFacts::WindowsExecutables() const
{
    QStringList names;
    if (commandLine.isEmpty())
        return names;
    const QString loader = LastComponent(executable);
    bool underWine = IsWindowsPath(commandLine.front()) || loader.startsWith(QStringLiteral("wine")) ||
                     environment.contains(kWinePrefix) || environment.contains(kSteamCompatData);
    for (const QString& arg : commandLine)
        underWine = underWine || LastComponent(arg) == u"proton";
    // A native program handed a file that ends in .exe (an archiver, an
    // emulator) is not that Windows program.
    if (!underWine)
        return names;
    for (const QString& arg : commandLine) {
        if (NamesExe(arg)) {
            const QString name = LastComponent(arg).toLower();
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QStringList ProcessFacts::SteamAppIds() const
{
    QStringList ids;
    for (const QString& name : {kSteamAppId, kSteamCompatAppId}) {
        const QString id = environment.value(name).trimmed();
        if (IsSteamAppId(id) && !ids.contains(id))
            ids.append(id);
    }
    const QString prefix = QStringLiteral("steam_app_");
    for (const QString& cls : windowClasses) {
        if (cls.startsWith(prefix, Qt::CaseInsensitive)) {
            const QString id = cls.mid(prefix.size());
            if (IsSteamAppId(id) && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

} // namespace q5
