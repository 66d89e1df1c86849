/*
 * Turns an API problem into the translation key of its warning.
 */
#include "data/repositories/hotspot_reading.h"

std::optional<QString> HotspotReading::warningKey(ApiProblem problem) {
    switch (problem) {
    case ApiProblem::None:
        return std::nullopt;
    case ApiProblem::SessionNotFound:
        return QStringLiteral("rest_session_not_found");
    case ApiProblem::TimedOut:
        return QStringLiteral("rest_timeout");
    case ApiProblem::Refused:
        return QStringLiteral("rest_refused");
    case ApiProblem::ServiceRefused:
        return QStringLiteral("rest_api_refused");
    case ApiProblem::Failed:
        return QStringLiteral("rest_generic");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about
    // an enumerator the switch forgets.
    return QStringLiteral("rest_generic");
}
