#include "widgets/session_stats_rows.h"

#include "core/utils/formatters.h"

QList<StatRow> SessionStatsRows::rows(const SessionSnapshot& snapshot, const QDateTime& now) {
    QList<StatRow> rows{
        {QStringLiteral("sensors"),
         QStringLiteral("uptime"),
         Formatters::duration(snapshot.uptime),
         {}},
        {QStringLiteral("hourglass"),
         QStringLiteral("time_left"),
         Formatters::duration(snapshot.effectiveTimeLeft(now)),
         {},
         snapshot.timeUnlimited() ? QStringLiteral("time_unlimited") : QString()},
        {QStringLiteral("arrow_downward"),
         QStringLiteral("received"),
         Formatters::bytes(snapshot.bytesReceived()),
         {}},
        {QStringLiteral("arrow_upward"),
         QStringLiteral("sent"),
         Formatters::bytes(snapshot.bytesSent()),
         {}},
    };
    if (snapshot.idleTime)
        rows.append({QStringLiteral("bedtime"),
                     QStringLiteral("idle_time"),
                     Formatters::duration(snapshot.idleTime),
                     {}});
    if (snapshot.address)
        rows.append({QStringLiteral("public"), QStringLiteral("address"), *snapshot.address, {}});
    if (snapshot.macAddress)
        rows.append(
            {QStringLiteral("lan"), QStringLiteral("mac_address"), *snapshot.macAddress, {}});
    if (snapshot.loginBy)
        rows.append({QStringLiteral("key"), QStringLiteral("login_by"), *snapshot.loginBy, {}});
    return rows;
}

QList<StatRow> SessionStatsRows::planRows(const SessionSnapshot& snapshot) {
    QList<StatRow> rows;
    if (snapshot.profile)
        rows.append({QStringLiteral("group"), QStringLiteral("profile"), *snapshot.profile, {}});
    if (snapshot.expiresAt || snapshot.limitUptime)
        rows.append({QStringLiteral("timer"), QStringLiteral("valid_until"),
                     snapshot.expiresAt ? Formatters::dateTime(snapshot.expiresAt)
                                        : Formatters::duration(snapshot.limitUptime),
                     QStringLiteral("valid_until_tooltip")});
    if (snapshot.limitBytesTotal)
        rows.append({QStringLiteral("data_usage"),
                     QStringLiteral("data_limit"),
                     Formatters::bytes(snapshot.limitBytesTotal),
                     {}});
    if (snapshot.rateLimit)
        rows.append(
            {QStringLiteral("speed"), QStringLiteral("rate_limit"), *snapshot.rateLimit, {}});
    return rows;
}

QString SessionStatsRows::sourceKey(const SessionSnapshot& snapshot) {
    return snapshot.source == QLatin1String("rest") ? QStringLiteral("source_rest")
                                                    : QStringLiteral("source_html");
}

QString SessionStatsRows::modeKey(std::optional<bool> isVoucher) {
    return isVoucher.value_or(false) ? QStringLiteral("user_mode_voucher")
                                     : QStringLiteral("user_mode_user");
}
