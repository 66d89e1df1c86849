#pragma once

#include <QLoggingCategory>
#include <QString>

// The application's debug log: one line per failure, beginning with the class and
// the operation. Never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcVorla)

// When the environment variable VORLA_WIFI_LOG names a file, every message of the program
// (its debug log and Qt's own) is appended to it as well, one line each. For a program
// started without a terminal, where the messages would otherwise be lost (a Windows program
// started from the desktop or under wine). The file is readable by its owner alone. Called
// again with another name, the log moves to that file. Returns the file in use, empty when
// none.
QString logToFileFromEnvironment();
