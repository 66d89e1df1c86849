#pragma once

#include "core/utils/duration.h"
#include "core/utils/session_thresholds.h"
#include "data/models/session_snapshot.h"

#include <QObject>

#include <chrono>
#include <optional>

class AlertSink;
class AppSettings;

// The alerts a session raises as it is read: the end coming (10 minutes or less left), half
// of the plan used and all of it. Each is raised once, until a reading takes it back
// (more time left, or no session).
class SessionAlerts : public QObject {
    Q_OBJECT

public:
    // The thresholds the screens' colours and the icon's state go by too.
    static constexpr Duration expiryWindow = SessionThresholds::timeLow;
    static constexpr double halfShare = SessionThresholds::halfUsedAlert;
    // The true share: a rounded 100 % comes seconds before the end, which the router's
    // removal of the session marks (sessionRanOut).
    static constexpr double usedUpShare = SessionThresholds::allUsedAlert;

    SessionAlerts(AlertSink* sink, AppSettings* settings, QObject* parent = nullptr);

    // A reading that reached the router (none: nothing was read).
    void check(const std::optional<SessionSnapshot>& snapshot);
    // The router removed the session `last` read with (almost) nothing left: the reading at
    // the end itself never came, so the used-up alert comes now, once.
    void sessionRanOut(const SessionSnapshot& last);

private:
    // The text of a catalog key in the language in force.
    QString _text(const char* key) const;
    AlertSink* _sink;
    AppSettings* _settings;
    bool _alerted50 = false;
    bool _alerted100 = false;
    bool _alertedExpiry = false;
};
