#include "platform/followstatus.h"

#include "platform/runtimefolder.h"

#include <QFile>
#include <QSaveFile>

namespace q5::platform {

namespace {

// One line of UTF-8 text; the reader takes no more than this.
constexpr qint64 kMaxReason = 4096;

QString StatusPath()
{
    const QByteArray folder = PrivateRuntimeFolder("q5-tray");
    return folder.isEmpty() ? QString() : QFile::decodeName(folder) + QStringLiteral("/follow-problem");
}

} // namespace

bool WriteFollowProblem(const QString& reason)
{
    const QString path = StatusPath();
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QString(reason).replace(u'\n', u' ').toUtf8() + '\n');
    return file.commit();
}

void ClearFollowProblem()
{
    if (const QString path = StatusPath(); !path.isEmpty())
        QFile::remove(path);
}

QString FollowProblem()
{
    const QString path = StatusPath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(kMaxReason)).trimmed();
}

} // namespace q5::platform
