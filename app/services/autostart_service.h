#pragma once

#include <QString>
#include <QStringList>

// The program's start at sign-in, as the system keeps it: on Windows the value "VorlaWifi"
// of the current user's Run key (no administrator rights needed; the installer writes the
// same value), elsewhere an XDG autostart entry in $XDG_CONFIG_HOME/autostart. The entry
// starts the program with hiddenSwitch(), so that it opens in the notification area.
// Nothing is cached: isEnabled() reads the system's entry each time, so a change made by
// the installer, the system's own settings or the user shows as it is.
class AutostartService {
public:
    // `program`: the executable the entry starts; by default the running one.
    explicit AutostartService(QString program = {});

    // The entry exists and the system has not switched it off (Windows' Task Manager, or a
    // desktop's Hidden / X-GNOME-Autostart-enabled key).
    bool isEnabled() const;
    // Writes or removes the entry; false when the system refused it.
    bool setEnabled(bool enabled);

    // The command-line switch of a start at sign-in.
    static QString hiddenSwitch() { return QStringLiteral("--autostart"); }
    static bool startedAtSignIn(const QStringList& arguments) {
        return arguments.mid(1).contains(hiddenSwitch());
    }
    // The command the entry runs: the program, quoted where needed, and the switch.
    QString command() const;

#ifndef Q_OS_WIN
    // The autostart entry's file.
    static QString entryPath();
#endif

private:
    QString _program;
};
