#pragma once

#include <QLoggingCategory>

// The simulator's debug log: one line per refused request or failure, beginning with the
// class and the operation. Passwords never enter it.
Q_DECLARE_LOGGING_CATEGORY(lcHotspotSim)
