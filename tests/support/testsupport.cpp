#include "support/testsupport.h"

#include "public/fixedtext.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace q5::test {

TempDataFolder::TempDataFolder()
{
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("Profiles"));
    d.mkpath(QStringLiteral("Macros"));
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : m_folder(folder)
{
    const QStringList args{QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"), folder,
                           folder};
    if (QProcess::execute(QStringLiteral("mount"), args) != 0)
        return;
    m_mounted = true;
    // A mount that takes no "ro" with "--bind" is no help.
    QFile probe(folder + QStringLiteral("/.probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QProcess::execute(QStringLiteral("umount"), {m_folder});
        m_mounted = false;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_folder});
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

SettingsRecord FullRecord()
{
    SettingsRecord r{};
    r.MouseButtons = 7;
    r.Profile = 3;
    r.PollingRate = 1;
    r.TrayEnabled = -1;
    for (int g = 0; g < kGroupCount; ++g) {
        SettingsGroup& s = r.groups[g];
        const auto u = static_cast<std::uint32_t>(g);
        s.DoubleClickSpeed = 1 + u;
        s.LiftDetectValue = 1 + u % 5;
        s.WheelScrollLines = 2 + u;
        s.UniversalScrollEnabled = u % 2;
        s.MouseSensitivity = 3 + u;
        s.AccelerationEnabled = (u + 1) % 2;
        s.XYSensitivityEnabled = u % 2;
        s.OFASensitivity = 4 + u;
        s.MouseSpeedX = 5 + u;
        s.MouseSpeedY = 6 + u;
        s.LedState = 1 + u % 4;
        s.FlashState = 1 + (u + 1) % 4;
        s.LedColor = 0x123456u + u;
        s.DPI = 1 + u;
        s.DPICurrentX = 10 + u;
        s.DPICurrentY = 20 + u;
        s.DPIStageNum = 5;
        for (int i = 0; i < kDpiStageCount; ++i)
            s.DPIStageValue[i] = {1, 11u + u + static_cast<std::uint32_t>(i),
                                  40u - u - static_cast<std::uint32_t>(i)};
        for (int j = 0; j < kButtonCount; ++j) {
            ButtonAssignment& b = s.buttons[j];
            b.ButtonID = 1000 * g + j;
            b.ButtonFunc = static_cast<std::uint8_t>(10 + j + g);
            b.KeyNumber = static_cast<std::uint8_t>(2 * j);
            for (int k = 0; k < kKeySequenceBytes; ++k)
                b.KeySequence[k] = static_cast<std::uint8_t>(k * 7 + j + g);
            StoreFixedText(b.MacroName, QStringLiteral("Makro ä %1-%2").arg(g).arg(j));
            StoreFixedText(b.Path, QStringLiteral("/opt/games/tool %1/run-%2.sh").arg(g).arg(j));
            b.RepeatType = static_cast<std::uint8_t>(1 + (j % 2));
        }
        StoreFixedText(s.MappingName, QStringLiteral("Mapping \u2605 %1").arg(g));
    }
    return r;
}

void LimitAddressSpaceGrowth(qint64 bytes)
{
    // The first field of statm is the mapped size in pages.
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    // Called in a child that is about to be judged by its exit: a limit that
    // could not be set must not look like a pass.
    if (pages <= 0) {
        std::fprintf(stderr, "cannot read /proc/self/statm\n");
        std::_Exit(3);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                         static_cast<rlim_t>(bytes);
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_AS, &r) != 0) {
        std::perror("setrlimit");
        std::_Exit(3);
    }
}

} // namespace q5::test
