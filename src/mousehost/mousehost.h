#pragma once

#include "mousehost/inputnode.h"
#include "mousehost/remapengine.h"
#include "mousehost/virtualdevices.h"
#include "public/datafolder.h"
#include "public/devicestate.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace q5::platform {
class BusEndpoint;
}

namespace q5::mousehost {

class HotplugWatcher;

// The device host for the mouse the user has: it publishes the host's title
// on the window bus, takes the mice the kernel offers, and makes them do what
// the current profile says through the engine and the virtual devices. It
// answers every request to take the profile over, and device-state.ini says
// what was applied and, where nothing was, why.
class MouseHost : public QObject, private EngineObserver
{
    Q_OBJECT
public:
    struct Options
    {
        QString dataRoot;
        QString inputFolder = QStringLiteral("/dev/input");
        // Tests: the events go to this file as text instead of to uinput.
        QString recordOutput;
    };

    explicit MouseHost(Options options, QObject* parent = nullptr);
    ~MouseHost() override;

    // False when another host already runs.
    bool Start();
    // Lets go of everything, gives the mice back and leaves the plug state
    // unknown: a stopped host is not a missing mouse.
    void Stop();

    // The resolution a fresh profile's current stage gives: motion scaled
    // against it leaves the pointer as fast as it was.
    static int FactoryReferenceDpi();

protected:
    bool event(QEvent* e) override;

private:
    struct Taken
    {
        std::unique_ptr<InputNode> node;
        SeenMouse seen;
    };

    void Rescan();
    void DropNode(const QString& path);
    void ReadHostSettings();
    void ApplyCurrentProfile(bool answer);
    void Feed(const InputEvent& e);
    void Rearm();
    void WriteState();
    void WritePlugState();
    RemapEngine::Time Now() const;

    // EngineObserver
    void GroupChanged(int groupIndex) override;
    void StartProgram(const QString& path) override;
    void ButtonLearned(std::uint16_t code, int logical) override;
    void LedToggled(bool lit) override;

    Options m_options;
    DataFolder m_folder;
    std::unique_ptr<platform::BusEndpoint> m_endpoint;
    std::unique_ptr<HotplugWatcher> m_hotplug;
    VirtualDevices m_virtual;
    RemapEngine m_engine;
    QTimer m_engineTimer;
    QTimer m_plugRetry;
    std::map<QString, Taken> m_taken; // by node path
    QString m_use;
    QString m_virtualError;
    SettingsRecord m_record{};
    QString m_profileName;
    HostReport m_report;
    int m_plugWritten = -2;
    bool m_stopped = false;
};

} // namespace q5::mousehost
