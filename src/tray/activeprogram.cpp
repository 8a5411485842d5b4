#include "tray/activeprogram.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

namespace q5 {

void ActiveProgramSource::Announce(const ProcessFacts& program, const char* desktop)
{
    if (m_last && *m_last == program)
        return;
    m_last = program;
    qCDebug(lcActiveWindow) << "in front (" << desktop << "):" << program.executable
                            << program.commandLine.value(0) << program.windowClasses;
    emit activeProgramChanged(program);
}

} // namespace q5
