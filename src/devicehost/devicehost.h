#pragma once

#include "platform/busaddresses.h"
#include "public/datafolder.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace q5::platform {
class BusEndpoint;
}

namespace q5 {

struct SettingsRecord;

// A stand-in for the program that owns the mouse. It keeps the plug state
// of the management file, and when asked to take the current profile over it
// writes what it would program into device-state.ini and answers the loading
// window. A current profile name that cannot be a file name is logged and
// neither applied nor answered.
class DeviceHost : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString dataRoot;
        int answerDelayMs = 300;
        bool neverAnswer = false;
        bool unplugged = false;
    };

    static constexpr std::uint32_t kApplyMessage = platform::bus::kApplyRequest;
    static constexpr std::uint32_t kDoneMessage = platform::bus::kDeviceDone;

    explicit DeviceHost(Options options, QObject* parent = nullptr);
    ~DeviceHost() override;

    // Publishes the host's title; false when another host already runs.
    bool Start();
    // Marks the mouse as gone, as the real host does when it stops.
    void Stop();

    // The readable record of what a real host would program for the current
    // group of `record`.
    static QByteArray DeviceStateText(const SettingsRecord& record, const QString& profileName);

protected:
    bool event(QEvent* e) override;

private:
    void WritePlugState();
    void ApplyCurrentProfile();

    Options m_options;
    DataFolder m_folder;
    std::unique_ptr<platform::BusEndpoint> m_endpoint;
    QTimer m_plugRetry;
    bool m_stopped = false;
};

} // namespace q5
