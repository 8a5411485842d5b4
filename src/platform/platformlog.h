#pragma once

#include <QLoggingCategory>

// Warnings (refused folders, dropped datagrams) show by default; the routine
// traces need QT_LOGGING_RULES="q5.bus.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcBus)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
