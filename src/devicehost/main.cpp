// devicehost: the stand-in for the program that owns the mouse.
#include "devicehost/devicehost.h"
#include "platform/termination.h"

#include "q5version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devicehost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(Q5_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the program that owns the gaming mouse."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption data(
        QStringLiteral("data"), QStringLiteral("Data folder (default: the user's)."), QStringLiteral("DIR"));
    const QCommandLineOption delay(QStringLiteral("answer-delay"),
                                   QStringLiteral("Milliseconds before answering a request (default 300)."),
                                   QStringLiteral("MS"), QStringLiteral("300"));
    const QCommandLineOption never(QStringLiteral("never-answer"), QStringLiteral("Never answer a request."));
    const QCommandLineOption unplugged(QStringLiteral("unplugged"),
                                       QStringLiteral("Report no mouse connected."));
    parser.addOptions({data, delay, never, unplugged});
    parser.process(app);

    q5::DeviceHost::Options options;
    options.dataRoot = parser.isSet(data) ? parser.value(data) : q5::DataFolder::DefaultRoot();
    bool ok = false;
    options.answerDelayMs = parser.value(delay).toInt(&ok);
    if (!ok || options.answerDelayMs < 0) {
        std::fprintf(stderr, "devicehost: --answer-delay needs a number of milliseconds\n");
        return 2;
    }
    options.neverAnswer = parser.isSet(never);
    options.unplugged = parser.isSet(unplugged);

    // A stopped host leaves through its clean-up: the plug state is updated
    // and its socket removed.
    q5::platform::QuitOnTerminationSignals();

    q5::DeviceHost host(options);
    if (!host.Start())
        return 1;
    const int rc = app.exec();
    host.Stop();
    return rc;
}
