#include "history/history_csv.h"

namespace {

QString timeField(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

QString csvField(const QString& text) {
    QString field = text;
    if (!field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QByteArray sessionsCsv(const QList<HistorySession>& sessions) {
    QString text = QStringLiteral("account,plan,start,end,end_reason,bytes_received,bytes_sent,"
                                  "seconds_used\r\n");
    for (const HistorySession& session : sessions) {
        const QStringList fields = {
            csvField(session.account),
            csvField(session.plan),
            timeField(session.start),
            session.end ? timeField(*session.end) : QString(),
            session.endReason ? sessionEndName(*session.endReason) : QString(),
            QString::number(session.bytesReceived),
            QString::number(session.bytesSent),
            QString::number(session.secondsUsed),
        };
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
