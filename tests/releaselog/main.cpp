// Logs one debug line under a category declared the way the program's
// modules declare theirs: silent by default, shown when a rule enables it.
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBus, "q5.bus", QtWarningMsg)

int main()
{
    qCDebug(lcBus) << "debug line of a release build";
    return 0;
}
