#pragma once

#include "history/history_records.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

#include <optional>

// The session history in one SQLite file (Qt SQL's QSQLITE driver), readable by its owner
// alone: one row per session and, per session, one row per five-minute slot with what the
// readings of that slot added. Slots older than a year are folded into daily totals. Every
// write is one transaction of bound statements. A file that is damaged, not a database, of
// an unknown newer schema or held locked by another program is set aside (renamed beside
// itself) with a log line and a fresh one started; when even that fails the history is kept
// in memory for the rest of the run. No operation throws.
class HistoryStore {
public:
    static constexpr int kSchemaVersion = 2;

    // The history of this user: history.sqlite in the user's data folder.
    static QString defaultPath();

    // busyTimeoutMs: how long a write waits for another program's lock before the file is
    // given up.
    explicit HistoryStore(QString path, int busyTimeoutMs = 2000);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    QString path() const { return _path; }
    // The file could not be used nor replaced: the history lives in memory until exit.
    bool inMemory() const { return _inMemory; }
    // The files set aside during this run, oldest first.
    QStringList setAside() const { return _setAside; }

    // Writes the session row (inserted when session.id is 0 or unknown to the file, which then
    // sets session.id) and, when given, adds the slot's figures to its slot, in one
    // transaction. When the file fails, it is replaced and the write made again in the new
    // one, so the current session and its reading survive. False when nothing was written.
    bool record(HistorySession& session, const std::optional<HistorySlot>& slot = std::nullopt);

    // The newest session that has no end yet.
    std::optional<HistorySession> openSession();
    // The newest sessions first.
    QList<HistorySession> sessions(int limit);
    // The sessions of one account and plan, newest first.
    QList<HistorySession> sessionsOf(const QString& account, const QString& plan, int limit);
    // One entry per local day from first to last, with the days of no use at zero.
    QList<HistoryDay> days(QDate first, QDate last);
    // The slots of one session that start at or after since, oldest first.
    QList<HistorySlot> slotsOf(qint64 sessionId, const QDateTime& since);

    // Folds the slots that start before cutoff into daily totals. Returns the number of slots
    // folded, or nothing when the fold failed (and was undone).
    std::optional<int> foldBefore(const QDateTime& cutoff);

    int schemaVersion();

private:
    enum class Failure { None, Replaceable, Other };

    bool _open();
    bool _openConnection(const QString& file);
    void _closeConnection();
    bool _check();
    bool _migrate();
    bool _prepare();
    void _replace(const char* operation, const QString& why);
    bool _write(HistorySession& session, const std::optional<HistorySlot>& slot);
    Failure _classify(const QSqlError& error) const;
    QSqlDatabase _db() const;
    HistorySession _sessionFrom(const QSqlQuery& query) const;

    QString _path;
    int _busyTimeoutMs;
    QString _connection;
    bool _inMemory = false;
    QStringList _setAside;
    Failure _lastFailure = Failure::None;
    QString _lastError;
    std::optional<QSqlQuery> _updateSession;
    std::optional<QSqlQuery> _insertSession;
    std::optional<QSqlQuery> _upsertSlot;
};
