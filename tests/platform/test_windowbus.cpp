/*
 * Exercises the message bus on which programs find each other by window title: a BusEndpoint
 * publishes a title as a Unix datagram socket in a private folder, and WindowBus::Find and
 * WindowBus::Post reach it by that title. Delivered messages collect in a MessageRecorder, so a
 * test posts first, waits with WaitFor, and then compares the recorded list. test::Peer plays the
 * other program and must print "published" before anything is posted to it. Some tests go below
 * this interface, sending raw datagrams or preparing the folder themselves, to see what is refused
 * and what is logged.
 */
#include "platform/busaddresses.h"
#include "platform/busprotocol.h"
#include "platform/runtimefolder.h"
#include "platform/windowbus.h"
#include "platformtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace q5;
using platform::BusEndpoint;
using platform::WindowBus;
using test::ReceivedMessage;
namespace bus = q5::platform::bus;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Sends raw bytes to a title's endpoint the way a careless or hostile
// program of the same user could.
bool SendRaw(const QString& title, const QByteArray& bytes)
{
    const auto endpoint = bus::EndpointOf(title);
    if (!endpoint)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const unsigned length = bus::FillAddress(endpoint->path, address);
    // MSG_DONTWAIT makes a full queue fail the send at once; a blocking send could hang the test,
    // because the receiving endpoint lives in this same process. An empty datagram returns 0,
    // which equals its size and counts as sent, while an error returns -1 and matches no size.
    const ssize_t sent = ::sendto(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    return sent == bytes.size();
}

// Copies the bytes, so the result outlives the temporary that Encode returns.
QByteArray Bytes(const bus::Datagram& d)
{
    return QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
}

// lstat reports a symbolic link itself and not its target, which the folder tests rely on. A path
// that cannot be read gives 0; an existing entry cannot give that, because its type bits are set.
mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// The umask can take bits away from mkdir's mode, so chmod sets the exact one, including bits such
// as the sticky bit in 01700. A failed ASSERT here leaves this helper only; the calling test goes
// on.
void MakeFolder(const QByteArray& path, mode_t mode)
{
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
    ASSERT_EQ(::chmod(path.constData(), mode), 0);
}

class WindowBusTest : public ::testing::Test
{
protected:
    WindowBusTest() { test::EnsureApplication(); }

    // QDir lists sockets only when QDir::System is given, so without it a published endpoint would
    // look absent. Hidden brings in names that start with a dot, which would otherwise slip past
    // the checks.
    QStringList FolderEntries() const
    {
        return QDir(m_runtime.busFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // As a fixture member it outlives the endpoints and peers that are local to a test body, whose
    // sockets lie inside this folder.
    test::ScopedRuntimeDir m_runtime;
};

} // namespace

TEST_F(WindowBusTest, MessagesTravelBetweenProcessesInBothDirections)
{
    const QString host = bus::DeviceHostTitle();
    const QString loading = bus::LoadingTitle();
    test::MessageRecorder loadingWindow;
    BusEndpoint endpoint(loading, &loadingWindow);
    ASSERT_TRUE(endpoint.isPublished());

    // The peer plays the device host and echoes everything to "DLGLoading".
    test::Peer peer;
    // The 3 equals the number of entries in sent; another entry there needs a higher count here
    // and one more expected line below.
    peer.Start({S("publish"), host, S("3"), S("30000"), loading});
    ASSERT_TRUE(peer.WaitForLine(S("published")));
    ASSERT_TRUE(WindowBus::Find(host));

    const std::vector<ReceivedMessage> sent = {
        {bus::kApplyRequest, 0, 0},
        {bus::kDeviceDone, bus::kAcknowledge, -1},
        // Every bit of every field survives the trip.
        {0xFFFFFFFFu, std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const ReceivedMessage& m : sent)
        ASSERT_TRUE(WindowBus::Post(host, m.message, m.wParam, m.lParam));

    // Waiting for "at least" and not "exactly" lets a surplus message reach the comparison below,
    // where it is shown, instead of ending in a bare timeout.
    ASSERT_TRUE(test::WaitFor([&] { return loadingWindow.received.size() >= sent.size(); }));
    EXPECT_EQ(loadingWindow.received, sent) << "in order, unchanged";
    EXPECT_EQ(peer.WaitForExit(), 0);
    // The outer parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(peer.lines(), (QStringList{S("published"), S("message %1 0 0").arg(bus::kApplyRequest),
                                         S("message %1 %2 -1").arg(bus::kDeviceDone).arg(bus::kAcknowledge),
                                         S("message 4294967295 18446744073709551615 -9223372036854775808")}));

    // A program that ends normally takes its title with it.
    EXPECT_FALSE(WindowBus::Find(host));
    EXPECT_FALSE(WindowBus::Post(host, bus::kApplyRequest));
    EXPECT_EQ(FolderEntries(), QStringList{loading});
}

TEST_F(WindowBusTest, StaleEndpointIsNotFoundAndCanBePublishedAgain)
{
    const QString title = bus::TrayTitle();
    test::Peer peer;
    peer.Start({S("publish"), title, S("0"), S("60000")});
    ASSERT_TRUE(peer.WaitForLine(S("published")));
    ASSERT_TRUE(WindowBus::Find(title));
    peer.Kill(); // SIGKILL: the socket file stays behind

    // Confirms the premise: the file is still there, so Find has to tell a dead socket from a live
    // one and cannot go by the file's existence.
    ASSERT_EQ(FolderEntries(), QStringList{title});
    EXPECT_FALSE(WindowBus::Find(title));
    EXPECT_FALSE(WindowBus::Post(title, bus::kCloseAsCancel));

    test::MessageRecorder window;
    {
        // The inner block ends the endpoint before the folder is checked for being empty. The
        // recorder is declared outside it, so it is still alive whenever the endpoint delivers.
        BusEndpoint endpoint(title, &window);
        ASSERT_TRUE(endpoint.isPublished()) << "the stale socket is replaced";
        EXPECT_TRUE(WindowBus::Find(title));
        ASSERT_TRUE(WindowBus::Post(title, bus::kSwitchGroup, 2));
        ASSERT_TRUE(test::WaitFor([&] { return !window.received.empty(); }));
        EXPECT_EQ(window.received, (std::vector<ReceivedMessage>{{bus::kSwitchGroup, 2, 0}}));
    }
    EXPECT_TRUE(FolderEntries().isEmpty());
}

TEST_F(WindowBusTest, LiveTitleCannotBePublishedTwice)
{
    const QString title = bus::MainWindowTitle();
    {
        test::Peer peer;
        peer.Start({S("publish"), title, S("1"), S("30000")});
        ASSERT_TRUE(peer.WaitForLine(S("published")));

        test::MessageRecorder window;
        // Held by pointer so that the refused endpoint can be destroyed while the peer is still
        // running; its destructor is part of what could harm the peer's socket.
        auto second = std::make_unique<BusEndpoint>(title, &window);
        EXPECT_FALSE(second->isPublished());
        second.reset();

        // The failed attempt left the first program's endpoint alone.
        ASSERT_TRUE(WindowBus::Find(title));
        ASSERT_TRUE(WindowBus::Post(title, bus::kCloseAsCancel, 1, 2));
        EXPECT_EQ(peer.WaitForExit(), 0);
        EXPECT_TRUE(peer.lines().contains(S("message %1 1 2").arg(bus::kCloseAsCancel)));
        EXPECT_TRUE(window.received.empty());
    }

    // The same the other way round, and within one process.
    test::MessageRecorder window;
    BusEndpoint first(title, &window);
    ASSERT_TRUE(first.isPublished());
    // The temporary is refused and destroyed within this one expression, so the later Post also
    // shows that its destructor left the socket of first in place.
    EXPECT_FALSE(BusEndpoint(title, &window).isPublished());
    test::Peer peer;
    peer.Start({S("publish"), title, S("1"), S("30000")});
    EXPECT_EQ(peer.WaitForExit(), 3);
    EXPECT_EQ(peer.lines(), QStringList{S("refused")});
    ASSERT_TRUE(WindowBus::Post(title, bus::kSwitchGroup, 5));
    ASSERT_TRUE(test::WaitFor([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received, (std::vector<ReceivedMessage>{{bus::kSwitchGroup, 5, 0}}));
}

TEST_F(WindowBusTest, EndpointRemovesOnlyItsOwnSocket)
{
    const QString title = bus::LoadingTitle();
    test::MessageRecorder window;
    auto mine = std::make_unique<BusEndpoint>(title, &window);
    ASSERT_TRUE(mine->isPublished());
    // Someone cleans the folder by hand and another program takes the title.
    ASSERT_TRUE(QFile::remove(m_runtime.busFolder() + u'/' + title));
    test::Peer peer;
    peer.Start({S("publish"), title, S("1"), S("30000")});
    ASSERT_TRUE(peer.WaitForLine(S("published")));

    // The path now leads to the peer's socket, although mine was published under the same name. A
    // destructor that removed whatever lies at its path would cut the peer off, and the Find and
    // Post below would fail.
    mine.reset();
    EXPECT_TRUE(WindowBus::Find(title)) << "the other program's socket is still there";
    ASSERT_TRUE(WindowBus::Post(title, bus::kDeviceDone, 1));
    EXPECT_EQ(peer.WaitForExit(), 0);
    EXPECT_TRUE(peer.lines().contains(S("message %1 1 0").arg(bus::kDeviceDone)));
}

TEST_F(WindowBusTest, MalformedDatagramsAreDroppedAndLogged)
{
    const QString title = bus::LoadingTitle();
    test::MessageRecorder window;
    BusEndpoint endpoint(title, &window);
    ASSERT_TRUE(endpoint.isPublished());

    const QByteArray valid = Bytes(bus::Encode({bus::kDeviceDone, 7, 8}));
    // Returns a changed copy, so valid stays intact for the other rows. Each such row differs from
    // it in one byte: the version is a 16-bit little-endian number in bytes 4 and 5, so setting
    // byte 5 to 1 gives 01 01, which is 257. A reader that looked at the low byte alone would take
    // that for version 1.
    auto with = [&](int offset, char byte) {
        QByteArray d = valid;
        d[offset] = byte;
        return d;
    };
    struct Row
    {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // Fewer rows than a socket queues (10), so none is lost before it is read.
    const std::vector<Row> rows = {
        {"empty", QByteArray(), "wrong size"},         {"one byte short", valid.left(31), "wrong size"},
        {"one byte long", valid + '\0', "wrong size"}, {"far too long", valid.repeated(8), "wrong size"},
        {"magic", with(0, 'X'), "wrong magic"},        {"version 0", with(4, 0), "unknown version"},
        {"version 2", with(4, 2), "unknown version"},  {"version 257", with(5, 1), "unknown version"},
    };
    test::LogCapture log;
    // The first row has no bytes at all. On a datagram socket that is a real message and not an
    // end of stream, so the endpoint must take it off the queue and go on to the rows behind it.
    for (const Row& row : rows)
        ASSERT_TRUE(SendRaw(title, row.bytes)) << row.what;
    // Reserved fields are not checked, so a later version may use them.
    QByteArray reservedSet = with(6, 1);
    // Bytes 6 and 12 lie in the two gaps of the layout: 6 and 7 follow the version, 12 to 15
    // follow the message number.
    reservedSet[12] = 9;
    ASSERT_TRUE(SendRaw(title, reservedSet));

    // Datagrams are read in order, so once the last one arrived, every
    // malformed one before it has been looked at.
    ASSERT_TRUE(test::WaitFor([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received, (std::vector<ReceivedMessage>{{bus::kDeviceDone, 7, 8}}));
    for (const char* reason : {"wrong size", "wrong magic", "unknown version"}) {
        // The expected numbers come from the table itself: four rows of wrong size, one of wrong
        // magic and three of unknown version. A new row with one of these reasons needs no change
        // here.
        const auto expected = std::count_if(rows.begin(), rows.end(),
                                            [&](const Row& r) { return std::strcmp(r.reason, reason) == 0; });
        EXPECT_EQ(log.Count("q5.bus", S(reason)), expected) << reason << "\n"
                                                            << log.lines().join(u'\n').toStdString();
    }
    EXPECT_TRUE(endpoint.isPublished()) << "still listening";
}

// Programs in other languages build names and datagrams from
// docs/window-bus.md, so both are pinned to the bytes written there, and so
// are the titles and message numbers our programs use with each other. This
// is the one place that spells them out: everything else uses busaddresses.h,
// so a slip there must fail here.
TEST_F(WindowBusTest, NamesDatagramsAndContractsAreTheDocumentedBytes)
{
    const std::vector<std::pair<QString, const char*>> titles = {
        {bus::MainWindowTitle(), "Q5_Gaming_Config"},
        {bus::LoadingTitle(), "DLGLoading"},
        {bus::DeviceHostTitle(), "VELKOR_R7_GamingMouseHid"},
        {bus::TrayTitle(), "Velkor_r7_GamingMouseTrayIcon"},
        {bus::CtlTitle(), "Q5_Gaming_Ctl"},
    };
    for (const auto& [title, documented] : titles)
        EXPECT_EQ(title, S(documented));
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> numbers = {
        {bus::kCloseAsCancel, 1245}, {bus::kApplyRequest, 1246},  {bus::kSwitchGroup, 1249},
        {bus::kDeviceDone, 2026},    {bus::kAcknowledge, 3},      {bus::kProfileSelected, 13332},
        {bus::kQueryUnsaved, 13333}, {bus::kUnsavedState, 13334}, {bus::kShowWindow, 13335},
        {bus::kClose, 16},           {bus::kAnswerToTray, 0},     {bus::kAnswerToCtl, 1},
    };
    for (const auto& [value, documented] : numbers)
        EXPECT_EQ(value, documented);

    // Each UTF-8 byte outside the plain characters becomes a percent sign and two hex digits, so
    // the two bytes of "ö" give "%C3%B6". In ".." the first dot alone is encoded: that is enough
    // to keep the name from being the parent folder or a hidden file.
    const std::vector<std::pair<QString, QByteArray>> names = {
        {S("VELKOR_R7_GamingMouseHid"), "VELKOR_R7_GamingMouseHid"},
        {S("Q5 Gaming/Config"), "Q5%20Gaming%2FConfig"},
        {S(".."), "%2E."},
        {S("Größe"), "Gr%C3%B6%C3%9Fe"},
    };
    test::MessageRecorder window;
    for (const auto& [title, name] : names) {
        EXPECT_EQ(platform::EncodeFileName(title), name);
        // This endpoint lives for one pass of the loop, so the folder holds exactly one file at
        // each check.
        BusEndpoint endpoint(title, &window);
        EXPECT_EQ(FolderEntries(), QStringList{QString::fromLatin1(name)});
    }

    // Little-endian fields, 32 bytes in all: magic, version 1, two reserved bytes, the message,
    // four reserved bytes, wParam and lParam. Thus ea 07 00 00 is 0x7EA, or 2026; 03 followed by
    // zeros and 80 is 0x8000000000000003; and fe followed by ff bytes is -2.
    const QByteArray written = QByteArray::fromHex("51355742"
                                                   "0100"
                                                   "0000"
                                                   "ea070000"
                                                   "00000000"
                                                   "0300000000000080"
                                                   "feffffffffffffff");
    // Encoding and decoding are each held against the written bytes. A round trip through Encode
    // alone would not notice the same slip on both sides.
    EXPECT_EQ(Bytes(bus::Encode({2026, 0x8000000000000003u, -2})), written);
    BusEndpoint endpoint(S("DLGLoading"), &window);
    ASSERT_TRUE(SendRaw(S("DLGLoading"), written));
    ASSERT_TRUE(test::WaitFor([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received, (std::vector<ReceivedMessage>{{2026, 0x8000000000000003u, -2}}));
}

TEST_F(WindowBusTest, DatagramsFromAnotherUserAreDropped)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    const QString title = bus::MainWindowTitle();
    test::MessageRecorder window;
    BusEndpoint endpoint(title, &window);
    ASSERT_TRUE(endpoint.isPublished());
    test::LogCapture log;

    test::Peer stranger;
    // The last argument is the uid the peer sends as, which is why the test needs root.
    stranger.Start({S("post"), title, QString::number(bus::kCloseAsCancel), S("0"), S("0"), S("65534")});
    ASSERT_EQ(stranger.WaitForExit(), 0) << "the datagram went out";
    // Our own message queues up behind the stranger's. Once it arrives, the earlier datagram has
    // been read too, so its absence from the record means it was dropped and not merely late.
    ASSERT_TRUE(WindowBus::Post(title, bus::kSwitchGroup, 1));

    ASSERT_TRUE(test::WaitFor([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received, (std::vector<ReceivedMessage>{{bus::kSwitchGroup, 1, 0}}));
    EXPECT_EQ(log.Count("q5.bus", S("from uid 65534")), 1) << log.lines().join(u'\n').toStdString();
}

TEST_F(WindowBusTest, AnyTitleIsOneFileInsideTheFolder)
{
    // The last title is put together from two parts because S() reads a C string and would stop at
    // the NUL.
    const std::vector<QString> titles = {
        bus::DeviceHostTitle(),
        S("a/b"),
        S("../escape"),
        S(".."),
        S("."),
        S(".hidden"),
        S("with space"),
        S("Größe ✓ 日本"),
        S("tab\there\nnewline"),
        S("%41"),
        S("A"), // must not meet "%41"
        QString(QChar(0)) + S("nul"),
    };
    // The recorders are held by pointer so that their addresses stay put while the vector grows.
    // They are declared before the endpoints and therefore destroyed after them.
    std::vector<std::unique_ptr<test::MessageRecorder>> windows;
    std::vector<std::unique_ptr<BusEndpoint>> endpoints;
    for (const QString& title : titles) {
        windows.push_back(std::make_unique<test::MessageRecorder>());
        endpoints.push_back(std::make_unique<BusEndpoint>(title, windows.back().get()));
        EXPECT_TRUE(endpoints.back()->isPublished()) << title.toStdString();
    }
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_TRUE(WindowBus::Find(titles[i])) << titles[i].toStdString();
        // The index travels as wParam, so a message that ends up at another title's recorder shows
        // in the comparison below.
        EXPECT_TRUE(WindowBus::Post(titles[i], bus::kSwitchGroup, i)) << titles[i].toStdString();
    }
    ASSERT_TRUE(test::WaitFor([&] {
        return std::all_of(windows.begin(), windows.end(),
                           [](const auto& w) { return !w->received.empty(); });
    }));
    for (std::size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(windows[i]->received, (std::vector<ReceivedMessage>{{bus::kSwitchGroup, i, 0}}))
            << titles[i].toStdString();

    // One socket per title, straight in the folder, and nothing anywhere else.
    const QStringList entries = FolderEntries();
    // Two titles that shared a file name would leave fewer entries than titles.
    EXPECT_EQ(entries.size(), static_cast<qsizetype>(titles.size())) << entries.join(u' ').toStdString();
    for (const QString& name : entries) {
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
        EXPECT_TRUE(S_ISSOCK(ModeOf(m_runtime.busFolder() + u'/' + name))) << name.toStdString();
    }
    EXPECT_EQ(QDir(m_runtime.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{S("q5-window-bus")});

    endpoints.clear();
    EXPECT_TRUE(FolderEntries().isEmpty());
}

TEST_F(WindowBusTest, TitlesWithoutAPossibleEndpointAreRefusedClearly)
{
    struct Row
    {
        const char* what;
        QString title;
        const char* logged;
    };
    // QChar(0xE9) is two bytes in UTF-8 and each byte takes three characters when encoded, so
    // thirty of them make a name of 180 characters. A Unix socket address on Linux has room for
    // 108 bytes, folder included.
    const std::vector<Row> rows = {
        {"empty", QString(), "empty title"},
        {"too long", QString(200, u'x'), "too long"},
        // Short as text, too long once every byte is encoded.
        {"too long encoded", QString(30, QChar(0xE9)), "too long"},
    };
    test::MessageRecorder window;
    for (const Row& row : rows) {
        test::LogCapture log;
        EXPECT_FALSE(BusEndpoint(row.title, &window).isPublished()) << row.what;
        EXPECT_FALSE(WindowBus::Find(row.title)) << row.what;
        EXPECT_FALSE(WindowBus::Post(row.title, bus::kApplyRequest)) << row.what;
        // Three entries, one each from the constructor, Find and Post. The capture starts afresh
        // for each row, so the counts do not add up across rows.
        EXPECT_EQ(log.Count("q5.bus", S(row.logged)), 3) << row.what << "\n"
                                                         << log.lines().join(u'\n').toStdString();
    }
    EXPECT_TRUE(FolderEntries().isEmpty());
    EXPECT_FALSE(BusEndpoint(S("no window"), nullptr).isPublished()) << "nobody to deliver to";
}

TEST_F(WindowBusTest, FolderIsMadePrivateEvenUnderAStrictUmask)
{
    // Under this umask a folder created with mode 0700 comes out as 0500, without the owner's
    // write bit, so creating it with the right mode is not enough. The umask belongs to the whole
    // process and is put back right after the one call.
    const mode_t old = ::umask(0277);
    const QString folder = WindowBus::Folder();
    ::umask(old);
    EXPECT_EQ(folder, m_runtime.busFolder());
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    // The mask 07777 includes the setuid, setgid and sticky bits, so a stray one of them fails the
    // comparison as well.
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
}

TEST_F(WindowBusTest, UnsafeFoldersAreRefusedAndLeftAsTheyAre)
{
    const QString folder = m_runtime.busFolder();
    const QByteArray path = QFile::encodeName(folder);
    struct Row
    {
        const char* what;
        // Puts the unsuitable entry at the bus folder's path, which must be free when this runs;
        // the end of the loop body sees to that.
        std::function<void()> make;
        bool needsRoot;
    };
    const std::vector<Row> rows = {
        {"mode 0777", [&] { MakeFolder(path, 0777); }, false},
        {"mode 0750", [&] { MakeFolder(path, 0750); }, false},
        {"mode 1700", [&] { MakeFolder(path, 01700); }, false},
        {"symbolic link to a private folder",
         [&] {
             const QByteArray target = QFile::encodeName(m_runtime.path() + S("/elsewhere"));
             ::mkdir(target.constData(), 0700);
             // The target is a folder of mode 0700, so the link itself is the one thing left to
             // refuse.
             ASSERT_EQ(::symlink(target.constData(), path.constData()), 0);
         },
         false},
        {"a file",
         [&] {
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         false},
        {"owned by another user",
         [&] {
             MakeFolder(path, 0700);
             ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
         },
         true},
    };
    test::MessageRecorder window;
    for (const Row& row : rows) {
        if (row.needsRoot && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(row.what);
        row.make();
        // For the link row this is the mode of the link, so replacing it by a real folder would
        // show as a change too.
        const mode_t before = ModeOf(folder);
        test::LogCapture log;
        EXPECT_TRUE(WindowBus::Folder().isEmpty());
        EXPECT_FALSE(BusEndpoint(bus::LoadingTitle(), &window).isPublished());
        EXPECT_FALSE(WindowBus::Find(bus::LoadingTitle()));
        EXPECT_FALSE(WindowBus::Post(bus::LoadingTitle(), bus::kDeviceDone));
        // Folder, the constructor, Find and Post each check the folder anew and log one refusal,
        // which makes four.
        EXPECT_EQ(log.Count("q5.platform", S("refusing")), 4) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(ModeOf(folder), before) << "not repaired behind the user's back";
        // Clears the path for the next row, whatever was made there. A file or link goes first;
        // with the link gone, the recursive removal cannot reach through it into the target.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        ::rmdir(path.constData());
    }
}
