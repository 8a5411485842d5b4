#pragma once

#include <QString>

#include <vector>

// The tray menu's choice of which mouse the device host takes: the same
// choice as `q5ctl device use`, from the mice the host last reported.

namespace q5 {

class DataFolder;

struct MouseChoiceEntry
{
    QString label;
    QString value; // "auto" or a mouse's name; empty for a line that only informs
    bool checked = false;
};

std::vector<MouseChoiceEntry> MouseChoiceEntries(const DataFolder& folder);
// Stores the choice and tells a running host; false when it cannot be stored.
bool ChooseMouse(const DataFolder& folder, const QString& value);

} // namespace q5
