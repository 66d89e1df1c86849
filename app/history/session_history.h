#pragma once

#include "core/utils/clock.h"
#include "data/models/session_snapshot.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/voucher_pace.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class AlertSink;
class StorageService;

// The session history of the running program: its store, the recorder the readings go
// through, the current voucher's pace and the optional alert when data goes much faster
// than the voucher's usual pace (off unless switched on; once per session).
class SessionHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paceAlert READ paceAlert NOTIFY paceAlertChanged)

public:
    // storage keeps the alert's switch (none: off, for this run only); translate gives the
    // text of a catalog key in the current language.
    SessionHistory(std::unique_ptr<HistoryStore> store, StorageService* storage, AlertSink* alerts,
                   std::function<QString(const QString&)> translate, QObject* parent = nullptr);
    ~SessionHistory() override;

    HistoryStore* store() const { return _store.get(); }
    HistoryRecorder* recorder() const { return _recorder.get(); }
    VoucherPaceEstimator& estimator() { return _estimator; }

    void recordReading(const SessionSnapshot& snapshot, std::optional<bool> isVoucher,
                       bool voucherEnded, const QDateTime& now = Clock::now());
    void recordLogout(const QDateTime& now = Clock::now());

    // The pace of the session being recorded; none without one.
    std::optional<VoucherPace> currentPace(const QDateTime& now = Clock::now());

    bool paceAlert() const { return _paceAlert; }
    // Switches the alert and keeps the choice; true once the settings store has it.
    QCoro::Task<bool> savePaceAlert(bool enabled);

signals:
    // The history changed: a reading, a session's start or end.
    void changed();
    void paceAlertChanged();

private:
    void _checkPace(const QDateTime& now);

    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<HistoryRecorder> _recorder;
    VoucherPaceEstimator _estimator;
    StorageService* _storage;
    AlertSink* _alerts;
    std::function<QString(const QString&)> _translate;
    bool _paceAlert = false;
    QDateTime _alertedSessionStart;
};
