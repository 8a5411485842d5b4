#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <vector>

// The operating-system services the program needs besides windows. Opening a
// file or web page with the desktop's handler needs QtGui and lives with the
// GUI library.

namespace q5::platform {

// The folder of the running executable, ending in '/'.
QString ProgramFolder();

// Milliseconds of a clock that never goes back; unrelated to the wall clock.
std::uint64_t MonotonicMilliseconds();

// Starts a program with its arguments as given, never through a shell, and
// does not wait for it. False (and logged) when it cannot be started.
bool StartDetached(const QString& program, const QStringList& arguments);

// A loaded shared library, unloaded again when the object goes.
class SharedLibrary
{
public:
    explicit SharedLibrary(const QString& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    QString errorString() const { return m_error; }
    // The exported function of that name, or null.
    QFunctionPointer Resolve(const char* name) const;
    template <class F> F Resolve(const char* name) const { return reinterpret_cast<F>(Resolve(name)); }

private:
    void* m_handle = nullptr;
    QString m_error;
};

// The standard open and save dialogs. Each returns the chosen file's path,
// or an empty string when the user cancelled. `filter` is in Qt's form,
// "Mapping files (*.map)".
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString OpenFile(const QString& caption, const QString& startPath, const QString& filter) = 0;
    virtual QString SaveFile(const QString& caption, const QString& startPath, const QString& filter) = 0;
};

// Answers from a script, for tests: queued answers in order, then cancel.
// Every request is recorded.
class ScriptedFileDialogs final : public FileDialogs
{
public:
    struct Request
    {
        enum class Kind
        {
            Open,
            Save
        } kind;
        QString caption;
        QString startPath;
        QString filter;
    };

    // An empty answer is a cancel.
    void QueueAnswer(const QString& path) { m_answers.push_back(path); }
    const std::vector<Request>& requests() const { return m_requests; }
    std::size_t pendingAnswers() const { return m_answers.size(); }

    QString OpenFile(const QString& caption, const QString& startPath, const QString& filter) override;
    QString SaveFile(const QString& caption, const QString& startPath, const QString& filter) override;

private:
    QString Answer(Request request);

    std::deque<QString> m_answers;
    std::vector<Request> m_requests;
};

} // namespace q5::platform
