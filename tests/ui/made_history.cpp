/*
 * Fills a store with a fixed pattern: all but the dates comes from arithmetic on the day number,
 * so the same `now` gives the same sessions. Each session is recorded slot by slot with growing
 * totals, then once more with its end.
 */
#include "made_history.h"

#include "history/history_store.h"

void fillMadeHistory(HistoryStore& store, const QDateTime& now) {
    const SessionEnd ends[] = {SessionEnd::Logout, SessionEnd::UsedUp, SessionEnd::Dropped,
                               SessionEnd::Expired};
    int count = 0;
    for (int day = 34; day >= 1; --day) {
        // Leaves out the days 31, 24, 17, 10 and 3 back, so 29 days have sessions.
        if (day % 7 == 3)
            continue;
        const int sessionsToday = day % 4 == 0 ? 2 : 1;
        for (int s = 0; s < sessionsToday; ++s) {
            // A second session starts six hours after the first and none lasts over 149 minutes,
            // so the two never overlap.
            const QDateTime start(now.date().addDays(-day), QTime(8 + (day % 5) + 6 * s, 10));
            const int minutes = 30 + (day * 37 + s * 11) % 120;
            const qint64 perSlot = qint64((day * 13 + s * 5) % 9 + 1) * 3'000'000;
            const bool voucher = day % 5 != 2;
            HistorySession session{
                .account = voucher ? QStringLiteral("VX••••") : QStringLiteral("rindra"),
                .voucher = voucher,
                .plan = voucher ? QStringLiteral("1jour-2Go") : QStringLiteral("membre"),
                .start = start,
                .limitBytesTotal = voucher ? std::optional<qint64>(2'000'000'000) : std::nullopt,
                .lastSeen = start};
            for (int minute = 0; minute < minutes; minute += 5) {
                // The last slot may be shorter: day 34 runs 88 minutes, so its 18th slot counts 3
                // minutes, 180 seconds.
                const qint64 used = std::min(5, minutes - minute) * 60;
                session.bytesReceived += perSlot;
                session.bytesSent += perSlot / 10;
                session.secondsUsed += used;
                session.lastSeen = start.addSecs(minute * 60 + used);
                store.record(session, HistorySlot{.slotStart = start.addSecs(minute * 60),
                                                  .bytesReceived = perSlot,
                                                  .bytesSent = perSlot / 10,
                                                  .secondsUsed = used});
            }
            session.end = session.lastSeen;
            // The count runs on across days, so the reasons rotate evenly: 36 sessions, nine of
            // each.
            session.endReason = ends[count++ % 4];
            store.record(session);
        }
    }
}
