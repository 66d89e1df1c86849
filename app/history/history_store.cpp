/*
 * Keeps the session history in an SQLite file: one row per session, five-minute slots under it,
 * and daily totals that old slots are folded into. Opening runs a fixed chain of connect, check,
 * migrate and prepare, and each link relies on the one before. A step that fails in opening or
 * writing leaves its kind and text in _lastFailure and _lastError, and record() uses the kind to
 * decide whether to replace the database and write once more. Replacing sets the file aside and
 * starts a fresh one, or goes on in memory when that fails. The read methods only log an error and
 * return what they have.
 */
#include "history/history_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

namespace {

// Each step takes the schema from the version before it to its own; a fresh file runs them
// all. A step is never changed once released: a new version adds a step.
const QList<QStringList>& migrations() {
    // The position is the version: the step at index n takes a file from version n to n + 1, so a
    // file at version 1 runs only the second entry. kSchemaVersion has to equal the number of
    // steps. If it were larger, at() would run out of range; if smaller, the last steps would not
    // run.
    static const QList<QStringList> steps = {
        // 1: sessions and their five-minute slots.
        {QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY, account TEXT NOT NULL, "
                        "voucher INTEGER NOT NULL, plan TEXT NOT NULL, started_at INTEGER NOT "
                        "NULL, ended_at INTEGER, end_reason TEXT, bytes_received INTEGER NOT NULL "
                        "DEFAULT 0, bytes_sent INTEGER NOT NULL DEFAULT 0, seconds_used INTEGER "
                        "NOT NULL DEFAULT 0, seconds_left INTEGER, limit_bytes INTEGER, last_seen "
                        "INTEGER NOT NULL)"),
         QStringLiteral("CREATE INDEX sessions_by_start ON sessions (started_at)"),
         QStringLiteral("CREATE TABLE slots (session_id INTEGER NOT NULL REFERENCES sessions(id) "
                        "ON DELETE CASCADE, slot_start INTEGER NOT NULL, bytes_received INTEGER "
                        "NOT NULL, bytes_sent INTEGER NOT NULL, seconds_used INTEGER NOT NULL, "
                        "seconds_left INTEGER, PRIMARY KEY (session_id, slot_start))"),
         QStringLiteral("CREATE INDEX slots_by_time ON slots (slot_start)")},
        // 2: the voucher's expiry, and the daily totals that old slots fold into.
        {QStringLiteral("ALTER TABLE sessions ADD COLUMN expires_at INTEGER"),
         QStringLiteral("CREATE TABLE daily_totals (day TEXT PRIMARY KEY, bytes_received INTEGER "
                        "NOT NULL, bytes_sent INTEGER NOT NULL, seconds_used INTEGER NOT NULL)")},
    };
    return steps;
}

// _sessionFrom reads these by position, so the order here and its indexes 0 to 13 must change
// together. The names are spelled out because expires_at was added by a later step and stands last
// in the table itself, not before last_seen.
constexpr auto kSessionColumns = "id, account, voucher, plan, started_at, ended_at, end_reason, "
                                 "bytes_received, bytes_sent, seconds_used, seconds_left, "
                                 "limit_bytes, expires_at, last_seen";

// An absent time becomes a typed null variant, which is bound as SQL NULL. A zero would read back
// as a real moment in 1970, and for ended_at it would make an open session look closed.
QVariant msOf(const std::optional<QDateTime>& time) {
    return time ? QVariant(time->toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

// Keeps "not known" apart from zero: no seconds left is a figure, while NULL means that the
// reading gave none.
QVariant valueOf(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

// The reverse of msOf. The result is in local time, whatever zone the stored moment was written
// from.
std::optional<QDateTime> timeOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// toLongLong() turns NULL into 0, so the null test has to come first.
std::optional<qint64> numberOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// Qt's connection names are shared by the whole process, and adding a name twice replaces the
// earlier connection. Counting gives each store its own: the first is vorla-history-1, the next
// vorla-history-2.
std::atomic_int connectionCounter{0};

} // namespace

// GenericDataLocation carries no application name, so the two folders are spelled out here.
QString HistoryStore::defaultPath() {
    // Beside the settings' names: %LOCALAPPDATA%\Vorla\VorlaWifi on Windows (which the
    // uninstaller's purge removes), ~/.local/share/Vorla/VorlaWifi elsewhere.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vorla/VorlaWifi/history.sqlite");
}

// The constructor reports no failure to its caller: when the file cannot be opened, _replace finds
// another place for the history. If that fails too, the store exists without a usable connection,
// and _write checks for this.
HistoryStore::HistoryStore(QString path, int busyTimeoutMs)
    : _path(std::move(path)), _busyTimeoutMs(busyTimeoutMs),
      _connection(QStringLiteral("vorla-history-%1").arg(++connectionCounter)) {
    if (!_open())
        _replace("open", _lastError);
}

// The prepared queries and the connection have to go in the order that _closeConnection keeps, so
// this is not left to the members' own destruction.
HistoryStore::~HistoryStore() {
    _closeConnection();
}

QSqlDatabase HistoryStore::_db() const {
    return QSqlDatabase::database(_connection, false);
}

// Closes first because the name stays the same for the store's whole life: _replace uses it again
// for the fresh file and for the memory database.
bool HistoryStore::_openConnection(const QString& file) {
    _closeConnection();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(_busyTimeoutMs));
    // SQLite reads little or nothing of the file at this point, so a damaged file can still open
    // here and fail only in _check.
    if (!db.open()) {
        _lastFailure = Failure::Replaceable;
        _lastError = db.lastError().text();
        return false;
    }
    return true;
}

// Can be called at any time, also when nothing is open or when it has already run: each part tests
// for what it releases.
void HistoryStore::_closeConnection() {
    // The prepared queries hold statements of this connection, so they go before it is closed.
    // Their absence also tells _write that the store is not ready.
    _updateSession.reset();
    _insertSession.reset();
    _upsertSlot.reset();
    if (QSqlDatabase::contains(_connection)) {
        {
            // The inner block ends this handle's life before removeDatabase, which warns and
            // leaves queries unusable when a handle to the connection still exists.
            QSqlDatabase db = QSqlDatabase::database(_connection, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(_connection);
    }
}

// Used for the first opening and again by _replace, after the old file has been moved away. On
// failure the connection may be left open; both callers close it through _replace.
bool HistoryStore::_open() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        _lastFailure = Failure::Other;
        _lastError = QStringLiteral("no QSQLITE driver");
        return false;
    }
    // The folder and the file are the user's alone before SQLite writes a byte. SQLite gives
    // its log and index files the permissions of the file.
    const QFileInfo info(_path);
    // The result is not looked at: when the folder cannot be made, creating the file below fails
    // and reports it.
    QDir().mkpath(info.absolutePath());
    QFile::setPermissions(info.absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Created only when missing, because WriteOnly would empty an existing history. SQLite takes
    // an empty file as a new database at version 0, so all the migrations run on it.
    if (!info.exists()) {
        QFile file(_path);
        if (!file.open(QIODevice::WriteOnly)) {
            _lastFailure = Failure::Other;
            _lastError = file.errorString();
            return false;
        }
    }
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner);
    // The order matters, and the first failure stops the chain. The check comes before anything is
    // written, the migration before the queries are prepared, since these name columns that a
    // later step adds.
    return _openConnection(_path) && _check() && _migrate() && _prepare();
}

// A quick check reads every page once: what a damaged file or another program's lock shows
// first. Cost at start only.
bool HistoryStore::_check() {
    // A failed statement and a bad result are kept apart: the first is classified by its SQLite
    // code, the second means the file was read and found damaged.
    QSqlQuery query(_db());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        _lastFailure = _classify(query.lastError());
        _lastError = query.lastError().text();
        return false;
    }
    if (query.value(0).toString() != QLatin1String("ok")) {
        _lastFailure = Failure::Replaceable;
        _lastError = QStringLiteral("quick_check: ") + query.value(0).toString();
        return false;
    }
    return true;
}

// A new file reports 0, SQLite's default. -1 means the version could not be read, which _migrate
// refuses just as it does a version that is too high.
int HistoryStore::schemaVersion() {
    QSqlQuery query(_db());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool HistoryStore::_migrate() {
    const int version = schemaVersion();
    if (version < 0 || version > kSchemaVersion) {
        // A newer program's file: this one cannot know what it may write into it.
        _lastFailure = Failure::Replaceable;
        _lastError = QStringLiteral("schema version %1, this program knows %2")
                         .arg(version)
                         .arg(kSchemaVersion);
        return false;
    }
    if (version == kSchemaVersion)
        return true;
    // All the steps and the version number go in one transaction; SQLite can roll back table
    // changes and user_version too. A failure midway leaves the file at its old version, not with
    // half of the tables under a number that does not match them.
    QSqlDatabase db = _db();
    if (!db.transaction()) {
        _lastFailure = _classify(db.lastError());
        _lastError = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (int step = version; step < kSchemaVersion; ++step) {
        for (const QString& statement : migrations().at(step)) {
            if (!query.exec(statement)) {
                _lastFailure = _classify(query.lastError());
                _lastError = query.lastError().text();
                db.rollback();
                return false;
            }
        }
    }
    // PRAGMA takes no bound value; the number is this program's own constant.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) ||
        !db.commit()) {
        _lastFailure = _classify(query.lastError());
        _lastError = query.lastError().text();
        db.rollback();
        return false;
    }
    qCDebug(lcHistory).noquote() << "HistoryStore.migrate:" << version << "->" << kSchemaVersion;
    return true;
}

bool HistoryStore::_prepare() {
    const QSqlDatabase db = _db();
    // A write-ahead log synced at its checkpoints: a reading costs no disk sync of its own,
    // and a crash of the program loses nothing written (a power cut may lose the last few).
    // Set once the file is known to be this program's: a file set aside stays as it was.
    QSqlQuery pragmas(db);
    // Off by default in SQLite and set for each connection, not stored in the file, so it is
    // needed at every opening. It makes a slot without its session row fail.
    pragmas.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    pragmas.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    pragmas.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    pragmas.finish();
    _updateSession.emplace(db);
    _insertSession.emplace(db);
    _upsertSlot.emplace(db);
    // The update and the insert use the same placeholder names so that _write can fill both with
    // one function. The slot's upsert adds to the row already there: 100 bytes stored and 40 in
    // the reading make 140. Only seconds_left is overwritten, as it is a level and not an amount,
    // so the latest reading wins, even when it is NULL.
    const bool prepared =
        _updateSession->prepare(QStringLiteral(
            "UPDATE sessions SET account = :account, voucher = :voucher, plan = :plan, "
            "started_at = :started, ended_at = :ended, end_reason = :reason, bytes_received = "
            ":received, bytes_sent = :sent, seconds_used = :used, seconds_left = :left, "
            "limit_bytes = :limit, expires_at = :expires, last_seen = :seen WHERE id = :id")) &&
        _insertSession->prepare(QStringLiteral(
            "INSERT INTO sessions (account, voucher, plan, started_at, ended_at, end_reason, "
            "bytes_received, bytes_sent, seconds_used, seconds_left, limit_bytes, expires_at, "
            "last_seen) VALUES (:account, :voucher, :plan, :started, :ended, :reason, :received, "
            ":sent, :used, :left, :limit, :expires, :seen)")) &&
        _upsertSlot->prepare(QStringLiteral(
            "INSERT INTO slots (session_id, slot_start, bytes_received, bytes_sent, seconds_used, "
            "seconds_left) VALUES (:session, :slot, :received, :sent, :used, :left) ON CONFLICT "
            "(session_id, slot_start) DO UPDATE SET bytes_received = bytes_received + "
            "excluded.bytes_received, bytes_sent = bytes_sent + excluded.bytes_sent, "
            "seconds_used = seconds_used + excluded.seconds_used, seconds_left = "
            "excluded.seconds_left"));
    if (!prepared) {
        _lastFailure = Failure::Other;
        _lastError = db.lastError().text();
    }
    return prepared;
}

// Sorts errors into those where another database may help and those where the same statement would
// fail again, such as a broken constraint.
HistoryStore::Failure HistoryStore::_classify(const QSqlError& error) const {
    // SQLite's primary result codes: busy, locked, read-only, I/O error, corrupt, full,
    // cannot open, not a database.
    static const QList<int> replaceable = {5, 6, 8, 10, 11, 13, 14, 26};
    bool ok = false;
    // The low byte is the primary code, the higher bits give detail: 266, a failed read, gives 266
    // & 255 = 10, an I/O error. A missing code fails the conversion, and then the error's type
    // decides.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok && replaceable.contains(code))
        return Failure::Replaceable;
    return error.type() == QSqlError::ConnectionError ? Failure::Replaceable : Failure::Other;
}

// Leaves the store with a new, empty database: a fresh file at the same path, else one in memory.
// What was recorded before is not copied over; it stays in the file set aside.
void HistoryStore::_replace(const char* operation, const QString& why) {
    // The file has to be closed before it is renamed; Windows refuses to rename one that is open.
    _closeConnection();
    if (!_inMemory && QFileInfo::exists(_path)) {
        // The milliseconds keep the names of two replacements apart, and QFile::rename does not
        // overwrite a file that is already there.
        const QString aside = _path + QStringLiteral(".unusable-") +
                              QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz");
        const bool moved = QFile::rename(_path, aside);
        qCWarning(lcHistory).noquote()
            << "HistoryStore." + QString::fromLatin1(operation) + " error:" << why
            << (moved ? "; set aside as " + aside : QStringLiteral("; could not be set aside"));
        if (moved) {
            _setAside.append(aside);
            // SQLite finds these files by name, so they move with their database. The log may hold
            // writes not yet in the set-aside file, and a leftover one must not sit beside the
            // fresh file. Those that do not exist just fail to rename.
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                QFile::rename(_path + QLatin1String(suffix), aside + QLatin1String(suffix));
            if (_open())
                return;
            qCWarning(lcHistory).noquote() << "HistoryStore.replace error:" << _lastError;
            // The failed attempt may have left a connection to the new file open.
            _closeConnection();
        }
    } else {
        qCWarning(lcHistory).noquote()
            << "HistoryStore." + QString::fromLatin1(operation) + " error:" << why;
    }
    // Neither the file nor a fresh one: keep this run's history in memory.
    _inMemory = true;
    if (!(_openConnection(QStringLiteral(":memory:")) && _check() && _migrate() && _prepare()))
        qCWarning(lcHistory).noquote() << "HistoryStore.memory error:" << _lastError;
    else
        qCWarning(lcHistory).noquote() << "HistoryStore.replace: history kept in memory";
}

// Writes the session's absolute figures and, when given, what one reading adds to its slot. The
// session is taken by reference because its new row id is written back; the caller has to keep it,
// or the next reading would insert a second row.
bool HistoryStore::record(HistorySession& session, const std::optional<HistorySlot>& slot) {
    if (_write(session, slot))
        return true;
    if (_lastFailure != Failure::Replaceable) {
        qCWarning(lcHistory).noquote() << "HistoryStore.record error:" << _lastError;
        return false;
    }
    // One replacement and one more try in each call. The new session row has the full counters,
    // while its slots begin with this reading.
    _replace("record", _lastError);
    // The fresh file knows no session: the row is written again from the figures in hand.
    session.id = 0;
    if (_write(session, slot))
        return true;
    qCWarning(lcHistory).noquote() << "HistoryStore.record error:" << _lastError;
    return false;
}

// The session and its slot go in one transaction, so a failed slot leaves no changed counters
// behind. Otherwise a second try would not start from the state before the first.
bool HistoryStore::_write(HistorySession& session, const std::optional<HistorySlot>& slot) {
    QSqlDatabase db = _db();
    if (!_updateSession || !db.isOpen()) {
        // Marked as replaceable so that record() tries to get a working database, instead of
        // giving up for the rest of the run.
        _lastFailure = Failure::Replaceable;
        _lastError = QStringLiteral("not open");
        return false;
    }
    const auto fail = [&](const QSqlError& error) {
        _lastFailure = _classify(error);
        _lastError = error.text();
        db.rollback();
        return false;
    };
    if (!db.transaction())
        return fail(db.lastError());

    // A new session column has to be added here, in both prepared statements, in kSessionColumns
    // and in _sessionFrom, besides a migration step.
    const auto bindSession = [&](QSqlQuery& query) {
        query.bindValue(QStringLiteral(":account"), session.account);
        query.bindValue(QStringLiteral(":voucher"), session.voucher ? 1 : 0);
        query.bindValue(QStringLiteral(":plan"), session.plan);
        query.bindValue(QStringLiteral(":started"), session.start.toMSecsSinceEpoch());
        query.bindValue(QStringLiteral(":ended"), msOf(session.end));
        query.bindValue(QStringLiteral(":reason"),
                        session.endReason ? QVariant(sessionEndName(*session.endReason))
                                          : QVariant(QMetaType(QMetaType::QString)));
        query.bindValue(QStringLiteral(":received"), session.bytesReceived);
        query.bindValue(QStringLiteral(":sent"), session.bytesSent);
        query.bindValue(QStringLiteral(":used"), session.secondsUsed);
        query.bindValue(QStringLiteral(":left"), valueOf(session.secondsLeft));
        query.bindValue(QStringLiteral(":limit"), valueOf(session.limitBytesTotal));
        query.bindValue(QStringLiteral(":expires"), msOf(session.expiresAt));
        query.bindValue(QStringLiteral(":seen"), session.lastSeen.toMSecsSinceEpoch());
    };

    bool updated = false;
    if (session.id > 0) {
        bindSession(*_updateSession);
        _updateSession->bindValue(QStringLiteral(":id"), session.id);
        if (!_updateSession->exec())
            return fail(_updateSession->lastError());
        // No row changed means the id is not in this database, for example because the insert that
        // gave it was rolled back. The session is then inserted and gets a new id.
        updated = _updateSession->numRowsAffected() == 1;
    }
    if (!updated) {
        bindSession(*_insertSession);
        if (!_insertSession->exec())
            return fail(_insertSession->lastError());
        session.id = _insertSession->lastInsertId().toLongLong();
    }
    // Comes after the session's row because the foreign key needs that row's id. Closing a session
    // passes no slot.
    if (slot) {
        _upsertSlot->bindValue(QStringLiteral(":session"), session.id);
        _upsertSlot->bindValue(QStringLiteral(":slot"), slot->slotStart.toMSecsSinceEpoch());
        _upsertSlot->bindValue(QStringLiteral(":received"), slot->bytesReceived);
        _upsertSlot->bindValue(QStringLiteral(":sent"), slot->bytesSent);
        _upsertSlot->bindValue(QStringLiteral(":used"), slot->secondsUsed);
        _upsertSlot->bindValue(QStringLiteral(":left"), valueOf(slot->secondsLeft));
        if (!_upsertSlot->exec())
            return fail(_upsertSlot->lastError());
    }
    if (!db.commit())
        return fail(db.lastError());
    _lastFailure = Failure::None;
    return true;
}

HistorySession HistoryStore::_sessionFrom(const QSqlQuery& query) const {
    HistorySession session;
    session.id = query.value(0).toLongLong();
    session.account = query.value(1).toString();
    session.voucher = query.value(2).toInt() != 0;
    session.plan = query.value(3).toString();
    session.start = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong());
    session.end = timeOf(query.value(5));
    // A name that sessionEndFromName does not know leaves the reason empty while the end itself
    // stays set.
    if (!query.value(6).isNull())
        session.endReason = sessionEndFromName(query.value(6).toString());
    session.bytesReceived = query.value(7).toLongLong();
    session.bytesSent = query.value(8).toLongLong();
    session.secondsUsed = query.value(9).toLongLong();
    session.secondsLeft = numberOf(query.value(10));
    session.limitBytesTotal = numberOf(query.value(11));
    session.expiresAt = timeOf(query.value(12));
    session.lastSeen = QDateTime::fromMSecsSinceEpoch(query.value(13).toLongLong());
    return session;
}

// Gives only the open session that started last. nullopt stands for both "none open" and a failed
// query, the latter being logged.
std::optional<HistorySession> HistoryStore::openSession() {
    QSqlQuery query(_db());
    query.prepare(QStringLiteral("SELECT %1 FROM sessions WHERE ended_at IS NULL ORDER BY "
                                 "started_at DESC LIMIT 1")
                      .arg(QLatin1String(kSessionColumns)));
    if (!query.exec()) {
        qCWarning(lcHistory).noquote()
            << "HistoryStore.openSession error:" << query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return _sessionFrom(query);
}

// Newest first. SQLite takes a negative limit as no limit.
QList<HistorySession> HistoryStore::sessions(int limit) {
    QList<HistorySession> result;
    QSqlQuery query(_db());
    query.prepare(QStringLiteral("SELECT %1 FROM sessions ORDER BY started_at DESC LIMIT :limit")
                      .arg(QLatin1String(kSessionColumns)));
    query.bindValue(QStringLiteral(":limit"), limit);
    if (!query.exec()) {
        qCWarning(lcHistory).noquote()
            << "HistoryStore.sessions error:" << query.lastError().text();
        return result;
    }
    while (query.next())
        result.append(_sessionFrom(query));
    return result;
}

// The account is compared as stored, so a voucher must be passed in its masked form. Codes that
// share their first two characters have the same mask, and the plan is what narrows them down.
QList<HistorySession> HistoryStore::sessionsOf(const QString& account, const QString& plan,
                                               int limit) {
    QList<HistorySession> result;
    QSqlQuery query(_db());
    query.prepare(QStringLiteral("SELECT %1 FROM sessions WHERE account = :account AND plan = "
                                 ":plan ORDER BY started_at DESC LIMIT :limit")
                      .arg(QLatin1String(kSessionColumns)));
    query.bindValue(QStringLiteral(":account"), account);
    query.bindValue(QStringLiteral(":plan"), plan);
    query.bindValue(QStringLiteral(":limit"), limit);
    if (!query.exec()) {
        qCWarning(lcHistory).noquote()
            << "HistoryStore.sessionsOf error:" << query.lastError().text();
        return result;
    }
    while (query.next())
        result.append(_sessionFrom(query));
    return result;
}

QList<HistoryDay> HistoryStore::days(QDate first, QDate last) {
    QList<HistoryDay> result;
    if (!first.isValid() || !last.isValid() || last < first)
        return result;
    // Every day in the range gets an entry, also one without use, so an entry's index is its
    // distance from the first day: from the 3rd to the 5th gives three entries, the 5th at index
    // 2.
    for (QDate day = first; day <= last; day = day.addDays(1))
        result.append(HistoryDay{.day = day});
    const auto add = [&](QDate day, qint64 received, qint64 sent, qint64 used) {
        const qint64 index = first.daysTo(day);
        if (index < 0 || index >= result.size())
            return;
        result[index].bytesReceived += received;
        result[index].bytesSent += sent;
        result[index].secondsUsed += used;
    };

    QSqlQuery totals(_db());
    // Days are stored as year-month-day text, whose alphabetical order is also the order of the
    // dates, so plain comparisons select the range.
    totals.prepare(QStringLiteral("SELECT day, bytes_received, bytes_sent, seconds_used FROM "
                                  "daily_totals WHERE day >= :first AND day <= :last"));
    totals.bindValue(QStringLiteral(":first"), first.toString(Qt::ISODate));
    totals.bindValue(QStringLiteral(":last"), last.toString(Qt::ISODate));
    if (totals.exec()) {
        while (totals.next())
            add(QDate::fromString(totals.value(0).toString(), Qt::ISODate),
                totals.value(1).toLongLong(), totals.value(2).toLongLong(),
                totals.value(3).toLongLong());
    } else {
        qCWarning(lcHistory).noquote() << "HistoryStore.days error:" << totals.lastError().text();
    }

    // Adding both sources counts nothing twice, because foldBefore deletes the slots it has put
    // into the totals. A day folded only in part gets its two shares here. If one query fails, the
    // other's figures are still returned.
    QSqlQuery slotRows(_db());
    slotRows.setForwardOnly(true);
    slotRows.prepare(QStringLiteral("SELECT slot_start, bytes_received, bytes_sent, seconds_used "
                                    "FROM slots WHERE slot_start >= :from AND slot_start < :to"));
    slotRows.bindValue(QStringLiteral(":from"), first.startOfDay().toMSecsSinceEpoch());
    // The bound is the start of the day after the last and is itself left out. Using startOfDay
    // and not 24 hours keeps days of 23 or 25 hours whole.
    slotRows.bindValue(QStringLiteral(":to"), last.addDays(1).startOfDay().toMSecsSinceEpoch());
    if (slotRows.exec()) {
        while (slotRows.next())
            add(QDateTime::fromMSecsSinceEpoch(slotRows.value(0).toLongLong()).date(),
                slotRows.value(1).toLongLong(), slotRows.value(2).toLongLong(),
                slotRows.value(3).toLongLong());
    } else {
        qCWarning(lcHistory).noquote() << "HistoryStore.days error:" << slotRows.lastError().text();
    }
    return result;
}

// Oldest first. Slots that foldBefore has folded are gone from here, so an old session can have a
// row but no slots.
QList<HistorySlot> HistoryStore::slotsOf(qint64 sessionId, const QDateTime& since) {
    QList<HistorySlot> result;
    QSqlQuery query(_db());
    query.prepare(QStringLiteral("SELECT slot_start, bytes_received, bytes_sent, seconds_used, "
                                 "seconds_left FROM slots WHERE session_id = :session AND "
                                 "slot_start >= :since ORDER BY slot_start"));
    query.bindValue(QStringLiteral(":session"), sessionId);
    query.bindValue(QStringLiteral(":since"), since.toMSecsSinceEpoch());
    if (!query.exec()) {
        qCWarning(lcHistory).noquote() << "HistoryStore.slotsOf error:" << query.lastError().text();
        return result;
    }
    while (query.next()) {
        result.append(HistorySlot{
            .slotStart = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong()),
            .bytesReceived = query.value(1).toLongLong(),
            .bytesSent = query.value(2).toLongLong(),
            .secondsUsed = query.value(3).toLongLong(),
            .secondsLeft = numberOf(query.value(4)),
        });
    }
    return result;
}

// Returns the number of slots folded, 0 when there were none, or nullopt after a rollback. Adding
// the totals and deleting the slots share one transaction: done apart, a failure between them
// would count the use twice or lose it.
std::optional<int> HistoryStore::foldBefore(const QDateTime& cutoff) {
    QSqlDatabase db = _db();
    const auto fail = [&](const char* step, const QSqlError& error) -> std::optional<int> {
        qCWarning(lcHistory).noquote() << "HistoryStore.foldBefore error:" << step << error.text();
        db.rollback();
        return std::nullopt;
    };
    if (!db.transaction())
        return fail("begin", db.lastError());

    // Days are the user's local days, as the chart shows them.
    QHash<QDate, HistoryDay> folded;
    int count = 0;
    QSqlQuery old(db);
    old.setForwardOnly(true);
    old.prepare(QStringLiteral("SELECT slot_start, bytes_received, bytes_sent, seconds_used "
                               "FROM slots WHERE slot_start < :cutoff"));
    old.bindValue(QStringLiteral(":cutoff"), cutoff.toMSecsSinceEpoch());
    if (!old.exec())
        return fail("select", old.lastError());
    // Slots of all sessions on the same day meet in one entry: a session that ran through a
    // 24-hour day has up to 288 slots, which become part of a single row. Which session used what
    // is no longer known by slot afterwards.
    while (old.next()) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(old.value(0).toLongLong()).date();
        HistoryDay& total = folded[day];
        total.day = day;
        total.bytesReceived += old.value(1).toLongLong();
        total.bytesSent += old.value(2).toLongLong();
        total.secondsUsed += old.value(3).toLongLong();
        ++count;
    }
    // Ends the select before its transaction is closed and before the same table is deleted from.
    old.finish();
    if (count == 0) {
        db.rollback();
        return 0;
    }
    QSqlQuery upsert(db);
    // Adds to a total that may exist already, as when an earlier cutoff fell in the middle of that
    // day.
    upsert.prepare(QStringLiteral(
        "INSERT INTO daily_totals (day, bytes_received, bytes_sent, seconds_used) VALUES (:day, "
        ":received, :sent, :used) ON CONFLICT (day) DO UPDATE SET bytes_received = "
        "bytes_received + excluded.bytes_received, bytes_sent = bytes_sent + "
        "excluded.bytes_sent, seconds_used = seconds_used + excluded.seconds_used"));
    for (const HistoryDay& day : std::as_const(folded)) {
        upsert.bindValue(QStringLiteral(":day"), day.day.toString(Qt::ISODate));
        upsert.bindValue(QStringLiteral(":received"), day.bytesReceived);
        upsert.bindValue(QStringLiteral(":sent"), day.bytesSent);
        upsert.bindValue(QStringLiteral(":used"), day.secondsUsed);
        if (!upsert.exec())
            return fail("total", upsert.lastError());
    }
    QSqlQuery remove(db);
    // Must use the same cutoff and comparison as the select above, so that exactly the slots that
    // were summed are deleted.
    remove.prepare(QStringLiteral("DELETE FROM slots WHERE slot_start < :cutoff"));
    remove.bindValue(QStringLiteral(":cutoff"), cutoff.toMSecsSinceEpoch());
    if (!remove.exec())
        return fail("delete", remove.lastError());
    if (!db.commit())
        return fail("commit", db.lastError());
    return count;
}
