#include "platform/services.h"

#include "platform/platformlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <dlfcn.h>

namespace q5::platform {

QString ProgramFolder()
{
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

std::uint64_t MonotonicMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool StartDetached(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty()) {
        qCWarning(lcPlatform) << "no program to start";
        return false;
    }
    if (QProcess::startDetached(program, arguments))
        return true;
    qCWarning(lcPlatform) << "cannot start" << program << arguments;
    return false;
}

SharedLibrary::SharedLibrary(const QString& path)
{
    if (path.isEmpty()) {
        m_error = QStringLiteral("no library named");
        return;
    }
    // Resolved now, so a library with missing symbols fails here and not in
    // the middle of a call.
    m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QString::fromLocal8Bit(::dlerror());
        qCWarning(lcPlatform) << "cannot load" << path << ":" << m_error;
    }
}

SharedLibrary::~SharedLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

QFunctionPointer SharedLibrary::Resolve(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return reinterpret_cast<QFunctionPointer>(::dlsym(m_handle, name));
}

QString ScriptedFileDialogs::OpenFile(const QString& caption, const QString& startPath, const QString& filter)
{
    return Answer({Request::Kind::Open, caption, startPath, filter});
}

QString ScriptedFileDialogs::SaveFile(const QString& caption, const QString& startPath, const QString& filter)
{
    return Answer({Request::Kind::Save, caption, startPath, filter});
}

QString ScriptedFileDialogs::Answer(Request request)
{
    m_requests.push_back(std::move(request));
    if (m_answers.empty())
        return {};
    QString answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace q5::platform
