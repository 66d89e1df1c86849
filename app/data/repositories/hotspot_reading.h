#pragma once

#include "data/models/session_snapshot.h"

#include <QObject>
#include <QString>

#include <optional>

// What one fetch of the repository read: the snapshot, and what the caller needs to know
// about how it was obtained.
struct HotspotReading {
    Q_GADGET

public:
    // Why the snapshot is not the API's, when the API was asked.
    enum class ApiProblem {
        None,            // the API answered, or was not asked (no API account)
        SessionNotFound, // a session on the status page that the API could not name
        TimedOut,        // the router could not be reached, or fell silent
        Refused,         // the router refused (login, trap) or cut the reply short
        ServiceRefused,  // the router refused the API's port: no API service there
        Failed,          // anything else
    };
    Q_ENUM(ApiProblem)

    SessionSnapshot snapshot;
    ApiProblem apiProblem = ApiProblem::None;
    // Neither the API (when asked) nor the status page could be reached: the snapshot says
    // nothing about the session.
    bool routerUnreachable = false;
    // The remembered user name had no session, and this computer's session was found under
    // this name instead (the snapshot's user).
    std::optional<QString> rediscoveredUser;

    // The translation key of the warning the screens show for apiProblem; absent for None.
    std::optional<QString> apiWarning() const { return warningKey(apiProblem); }
    static std::optional<QString> warningKey(ApiProblem problem);
};
