#pragma once

#include <QString>
#include <QStringList>

namespace q5k {

// One boot of the guest under qemu, run to its end. qemu runs in a process
// group of its own that dies with this process, and is killed in every path:
// when the guest says it is done and does not power off, when the time is
// up, and when this process ends first.
struct GuestRun
{
    QString kernel;
    QString initrd;
    QString append;
    int timeoutMs = 60000;
    // The start of the console line that says the guest is done.
    QString doneLine;

    struct Result
    {
        QStringList lines; // the serial console, without carriage returns
        bool sawDone = false;
        bool timedOut = false;
        QString error;
        qint64 elapsedMs = 0;
    };
    Result Run() const;
};

} // namespace q5k
