// q5-mousehost: the device host for the mouse the user has. It takes the mice
// through the kernel's input layer and gives them the current profile.
#include "mousehost/mousehost.h"
#include "platform/termination.h"
#include "public/datafolder.h"

#include "q5version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("q5-mousehost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(Q5_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Device host of the gaming mouse: gives the mice the current profile through the "
                       "kernel's input layer (evdev and uinput)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption data(
        QStringLiteral("data"), QStringLiteral("Data folder (default: the user's)."), QStringLiteral("DIR"));
    const QCommandLineOption input(QStringLiteral("input"),
                                   QStringLiteral("Folder of the event nodes (default /dev/input)."),
                                   QStringLiteral("DIR"), QStringLiteral("/dev/input"));
    const QCommandLineOption record(QStringLiteral("record-output"),
                                    QStringLiteral("Write the events to FILE as text instead of to virtual "
                                                   "devices (for tests without /dev/uinput)."),
                                    QStringLiteral("FILE"));
    parser.addOptions({data, input, record});
    parser.process(app);

    q5::mousehost::MouseHost::Options options;
    options.dataRoot = parser.isSet(data) ? parser.value(data) : q5::DataFolder::DefaultRoot();
    options.inputFolder = parser.value(input);
    options.recordOutput = parser.value(record);

    // SIGTERM and SIGINT leave through Stop(): every key let go, every mouse
    // given back, the plug state left unknown.
    q5::platform::QuitOnTerminationSignals();

    q5::mousehost::MouseHost host(options);
    if (!host.Start())
        return 1;
    const int rc = app.exec();
    host.Stop();
    return rc;
}
