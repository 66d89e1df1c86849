#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's log, one category per area, all under "vorla" (QT_LOGGING_RULES="vorla.*=false"
// silences them, "vorla.wifi.debug=false" one area's details). A failure is one warning line
// beginning with the class and the operation ("HotspotLogin.logout error: ..."); what went
// well but is worth knowing is a debug line. In English, never a voucher code or a password,
// never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // vorla.app: start-up, the QML engine, the log file
Q_DECLARE_LOGGING_CATEGORY(lcApi)      // vorla.api: the RouterOS API client
Q_DECLARE_LOGGING_CATEGORY(lcPortal)   // vorla.portal: the hotspot's login and status pages
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // vorla.session: the session's reading and its cycle
Q_DECLARE_LOGGING_CATEGORY(lcWifi)     // vorla.wifi: joining the zone's network
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // vorla.settings: the settings store, the zone file
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)  // vorla.desktop: tray, notifications, one instance, links
Q_DECLARE_LOGGING_CATEGORY(lcTheme)    // vorla.theme: the desktop's colour and accessibility

// When the environment variable VORLA_WIFI_LOG names a file, every message of the program
// (its debug log and Qt's own) is appended to it as well, one line each. For a program
// started without a terminal, where the messages would otherwise be lost (a Windows program
// started from the desktop or under wine). The file is readable by its owner alone. Called
// again with another name, the log moves to that file. Returns the file in use, empty when
// none.
QString logToFileFromEnvironment();
