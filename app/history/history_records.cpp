/*
 * Gives session ends their stored text names, reads those names back, and masks voucher codes.
 */
#include "history/history_records.h"

Q_LOGGING_CATEGORY(lcHistory, "vorla.history", QtDebugMsg)

QString sessionEndName(SessionEnd end) {
    switch (end) {
    case SessionEnd::Logout:
        return QStringLiteral("logout");
    case SessionEnd::UsedUp:
        return QStringLiteral("used_up");
    case SessionEnd::Expired:
        return QStringLiteral("expired");
    case SessionEnd::Dropped:
        return QStringLiteral("dropped");
    }
    return {};
}

// Searches through sessionEndName, so both directions share one spelling; an unknown name gives
// nullopt.
std::optional<SessionEnd> sessionEndFromName(const QString& name) {
    for (SessionEnd end :
         {SessionEnd::Logout, SessionEnd::UsedUp, SessionEnd::Expired, SessionEnd::Dropped}) {
        if (sessionEndName(end) == name)
            return end;
    }
    return std::nullopt;
}

QString maskVoucher(const QString& code) {
    // Always four marks, whatever the length: the mask tells nothing of the code's size.
    const QString hidden(4, QChar(0x2022));
    const QString trimmed = code.trimmed();
    // "AB12" shows only marks, "AB123" keeps "AB"; masking a masked code changes nothing.
    return trimmed.size() > 4 ? trimmed.left(2) + hidden : hidden;
}
