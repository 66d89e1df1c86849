/*
 * Hands each reading and logout to the recorder, which is built on the store owned here. With the
 * alert switched on, every reading is followed by a pace check that reads the recorder's current
 * session and its slots in the store. A pace far above the usual one shows one translated alert
 * for that session.
 */
#include "history/session_history.h"

#include "core/utils/formatters.h"
#include "services/alert_sink.h"
#include "services/storage_service.h"

// The recorder borrows the store's raw pointer, so _store must stay declared before _recorder: it
// is then built first and destroyed last. Without a storage the alert starts switched off.
SessionHistory::SessionHistory(std::unique_ptr<HistoryStore> store, StorageService* storage,
                               AlertSink* alerts, std::function<QString(const QString&)> translate,
                               QObject* parent)
    : QObject(parent), _store(std::move(store)),
      _recorder(std::make_unique<HistoryRecorder>(_store.get())), _storage(storage),
      _alerts(alerts), _translate(std::move(translate)),
      _paceAlert(storage && storage->paceAlert()) {
    connect(_recorder.get(), &HistoryRecorder::recorded, this, &SessionHistory::changed);
}

SessionHistory::~SessionHistory() = default;

void SessionHistory::recordReading(const SessionSnapshot& snapshot, std::optional<bool> isVoucher,
                                   bool voucherEnded, const QDateTime& now) {
    // The recorder goes first, because _checkPace takes the current session from it.
    _recorder->recordReading(snapshot, isVoucher, voucherEnded, now);
    if (_paceAlert)
        _checkPace(now);
}

void SessionHistory::recordLogout(const QDateTime& now) {
    _recorder->recordLogout(now);
}

std::optional<VoucherPace> SessionHistory::currentPace(const QDateTime& now) {
    const std::optional<HistorySession>& current = _recorder->current();
    if (!current)
        return std::nullopt;
    return _estimator.estimate(*_store, *current, now);
}

QCoro::Task<bool> SessionHistory::savePaceAlert(bool enabled) {
    // The switch takes effect and is announced before the save, so it holds for this run even when
    // the result is false.
    if (_paceAlert != enabled) {
        _paceAlert = enabled;
        emit paceAlertChanged();
    }
    if (!_storage)
        co_return false;
    co_return co_await _storage->savePaceAlert(enabled);
}

void SessionHistory::_checkPace(const QDateTime& now) {
    const std::optional<HistorySession>& current = _recorder->current();
    // Sessions are told apart by start rather than id, since the store may assign a new id when it
    // replaces its file.
    if (!current || !_alerts || current->start == _alertedSessionStart)
        return;
    const VoucherPace pace = _estimator.estimate(*_store, *current, now);
    // Past this test both paces are set, so they can be dereferenced below. With the default
    // thresholds, 40 MB in 900 connected seconds is 160 MB per hour, which passes against a usual
    // 40 (three times is 120).
    if (!_estimator.isMuchFaster(pace))
        return;
    _alertedSessionStart = current->start;
    const auto perHour = [](double bytes) { return Formatters::bytes(qint64(bytes)); };
    _alerts->showAlert(
        _translate(QStringLiteral("pace_alert_title")),
        _translate(QStringLiteral("pace_alert_body"))
            .arg(perHour(*pace.recentBytesPerHour), perHour(*pace.usualBytesPerHour)));
}
