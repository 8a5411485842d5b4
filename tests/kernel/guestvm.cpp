/*
 * Boots a kernel and initrd in qemu and collects what the guest prints on its console. Run forks a
 * child that becomes qemu with its output on a pipe, while the parent cuts that stream into lines
 * until the done line, the end of output or the timeout. Whichever comes first, the child is then
 * reaped, by force if needed, before the result is returned.
 */
#include "guestvm.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace q5k {

namespace {

QByteArray Arg(const QString& s)
{
    return s.toLocal8Bit();
}

} // namespace

GuestRun::Result GuestRun::Run() const
{
    Result result;
    QElapsedTimer clock;
    clock.start();

    QList<QByteArray> args = {
        "qemu-system-x86_64", "-M",         "pc",       "-smp", "1",       "-m",        "512M",
        "-nographic",         "-no-reboot", "-nic",     "none", "-kernel", Arg(kernel), "-initrd",
        Arg(initrd),          "-append",    Arg(append)};
    // Emulated, this machine kind boots in seconds; with KVM in less.
    if (access("/dev/kvm", R_OK | W_OK) == 0)
        args += {"-enable-kvm", "-cpu", "host"};
    std::vector<char*> argv;
    // argv points into the byte arrays held by args, so args must not change from here until
    // execvp.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec drops the original pipe ends in qemu; the copies made by dup2 stay open, so
    // the pipe reaches its end when qemu exits.
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.error = QStringLiteral("pipe failed");
        return result;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        result.error = QStringLiteral("fork failed");
        return result;
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Catches a parent that died before prctl took effect, as no death signal would come then.
        if (getppid() != parent)
            _exit(1);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Set in both processes, so the group exists whichever runs first and kill(-pid) can reach it.
    setpgid(pid, pid);
    close(out[1]);

    QByteArray pending;
    bool eof = false;
    while (!eof) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the remaining time is
        // worked out again.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            eof = n == 0 || errno != EINTR;
            continue;
        }
        pending.append(buffer, n);
        // Bytes wait in pending until their newline arrives, so a character split between two
        // reads is decoded whole. "ab\r\ncd" yields "ab" and keeps "cd".
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            QString line = QString::fromUtf8(pending.left(nl)).remove(QLatin1Char('\r'));
            pending.remove(0, nl + 1);
            if (line.trimmed().startsWith(doneLine))
                result.sawDone = true;
            result.lines << line;
        }
        // Done is done: a guest that does not power off is not waited for.
        if (result.sawDone)
            break;
    }
    if (!pending.isEmpty())
        result.lines << QString::fromUtf8(pending).remove(QLatin1Char('\r'));
    // A guest that powered off has ended qemu already; otherwise end it now.
    bool reaped = false;
    // Allows about two seconds, 100 waits of 20 ms, and only after the done line; other endings go
    // straight to the kill.
    for (int i = 0; result.sawDone && !reaped && i < 100; ++i) {
        reaped = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!reaped)
            usleep(20000);
    }
    if (!reaped) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(out[0]);
    result.elapsedMs = clock.elapsed();
    return result;
}

} // namespace q5k
