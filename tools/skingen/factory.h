#pragma once

#include "skinmodel.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace skingen {

// The files that ship beside the program and are copied into a new user's
// data folder: config.ini (the factory profile), profile_manage.ini,
// macro_manage.ini and macrolist.ini.
std::map<QString, QByteArray> FactoryFiles();

// help/index.html: one self-contained page in the skin's look. Pictures of
// the skin are embedded, so it needs the rendered set.
QByteArray HelpPage(const SkinSet& skin);

} // namespace skingen
