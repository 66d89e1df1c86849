#pragma once

#include <QLoggingCategory>

// The application's debug log: one line per failure, beginning with the class and
// the operation. Never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcVorla)
