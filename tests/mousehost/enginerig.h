#pragma once

#include "mousehost/remapengine.h"

#include <linux/input-event-codes.h>

#include <QString>

#include <string>
#include <vector>

// Drives the engine with a virtual clock and keeps what comes out as text,
// one frame a line: "t=<ms> <mouse|kbd> <event> <event>..." where an event is
// "<code>:<value>" with the kernel's names for the codes tests use.
namespace q5::mousehost::test {

std::string CodeName(std::uint16_t type, std::uint16_t code);

class RecordingSink : public EventSink
{
public:
    void Write(Target target, const InputEvent& event) override;
    std::int64_t now = 0;
    std::vector<std::string> frames;

private:
    std::string m_open[2];
};

struct Observed : EngineObserver
{
    void GroupChanged(int g) override { groups.push_back(g); }
    void StartProgram(const QString& path) override { programs.push_back(path); }
    void ButtonLearned(std::uint16_t code, int logical) override { learned.emplace_back(code, logical); }
    void LedToggled(bool lit) override { leds.push_back(lit); }
    std::vector<int> groups;
    std::vector<QString> programs;
    std::vector<std::pair<std::uint16_t, int>> learned;
    std::vector<bool> leds;
};

class EngineRig
{
public:
    EngineRig();
    // A valid profile of factory values whose current group is 0.
    static SettingsRecord Profile();

    void At(int ms);
    void Press(std::uint16_t code, int ms);
    void Release(std::uint16_t code, int ms);
    void Click(std::uint16_t code, int pressMs, int releaseMs);
    void Rel(std::uint16_t code, int value, int ms);
    // Plays what is due up to `ms`, waking exactly when the engine asks.
    void RunUntil(int ms);
    std::vector<std::string> Take();

    RecordingSink sink;
    Observed observer;
    RemapEngine engine{sink, &observer};

private:
    void Feed(std::uint16_t type, std::uint16_t code, int value, int ms);
};

} // namespace q5::mousehost::test
