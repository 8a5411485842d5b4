#pragma once

#include "skinmodel.h"

#include <QImage>
#include <QString>

namespace skingen {

// One PNG showing every picture of the set at 1:1 with its file name, for
// reviewing the skin at a glance.
bool WriteContactSheet(const SkinSet& set, const QString& path);

// A sheet of every window's Main picture with the captions the program will
// draw over it, roughly as the program lays them out.
bool WritePreview(const SkinSet& set, const QString& path);
// One window's picture set `set` as the preview shows it.
QImage Preview(const SkinWindow& window, int set, const SkinSet& skin);

} // namespace skingen
