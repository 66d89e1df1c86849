#pragma once

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

// How a session ended: the user logged out, the voucher's allowance was used up, its
// validity passed, or the session went away on its own (router, Wi-Fi, another device).
enum class SessionEnd { Logout, UsedUp, Expired, Dropped };

QString sessionEndName(SessionEnd end);
std::optional<SessionEnd> sessionEndFromName(const QString& name);

// The figures of one session as the history keeps them. A voucher is kept masked
// ("VX••••"), a member account by its name.
struct HistorySession {
    Q_GADGET
    Q_PROPERTY(QString account MEMBER account)
    Q_PROPERTY(bool voucher MEMBER voucher)
    Q_PROPERTY(QString plan MEMBER plan)
    Q_PROPERTY(QDateTime start MEMBER start)
    Q_PROPERTY(QVariant end READ _endShown)
    Q_PROPERTY(QString endReason READ _endReasonShown)
    Q_PROPERTY(double bytesReceived READ _received)
    Q_PROPERTY(double bytesSent READ _sent)
    Q_PROPERTY(double secondsUsed READ _seconds)

public:
    qint64 id = 0;
    QString account;
    bool voucher = false;
    QString plan;
    QDateTime start;
    std::optional<QDateTime> end;
    std::optional<SessionEnd> endReason;
    qint64 bytesReceived = 0;
    qint64 bytesSent = 0;
    qint64 secondsUsed = 0;
    std::optional<qint64> secondsLeft;
    std::optional<qint64> limitBytesTotal;
    std::optional<QDateTime> expiresAt;
    QDateTime lastSeen;

    bool operator==(const HistorySession&) const = default;

private:
    QVariant _endShown() const { return end ? QVariant(*end) : QVariant(); }
    QString _endReasonShown() const { return endReason ? sessionEndName(*endReason) : QString(); }
    double _received() const { return double(bytesReceived); }
    double _sent() const { return double(bytesSent); }
    double _seconds() const { return double(secondsUsed); }
};

// What one reading adds to its session's five-minute slot.
struct HistorySlot {
    QDateTime slotStart;
    qint64 bytesReceived = 0;
    qint64 bytesSent = 0;
    qint64 secondsUsed = 0;
    std::optional<qint64> secondsLeft;
};

// The use of one local calendar day, over every session.
struct HistoryDay {
    QDate day;
    qint64 bytesReceived = 0;
    qint64 bytesSent = 0;
    qint64 secondsUsed = 0;

    qint64 bytes() const { return bytesReceived + bytesSent; }
    bool operator==(const HistoryDay&) const = default;
};

// The voucher code as the history keeps it: its first two characters, the rest hidden.
QString maskVoucher(const QString& code);
