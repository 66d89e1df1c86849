#pragma once

#include "core/utils/duration.h"
#include "data/models/session_snapshot.h"
#include "providers/session_end_watch.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QProperty>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <optional>

class QJSEngine;
class QQmlEngine;
class AppSettings;
class HotspotRepository;
class SessionAccount;
class SessionAlerts;
class WifiStep;

// The session as last read from the router, kept current: one reading at a time, every
// poll period while polling, a time left the router stopped counting dropped, the last
// figures kept (frozen) while the router cannot be reached, and the end of a session told
// from the way it ended.
class SessionMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(
        bool hasSnapshot READ hasSnapshot NOTIFY hasSnapshotChanged BINDABLE bindableHasSnapshot)
    // The latest reading; a default one while hasSnapshot is false.
    Q_PROPERTY(SessionSnapshot snapshot READ snapshotValue NOTIFY snapshotChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged BINDABLE bindableLoading)
    Q_PROPERTY(QVariant error READ errorVariant NOTIFY errorChanged)
    Q_PROPERTY(QVariant apiWarning READ apiWarningVariant NOTIFY apiWarningChanged)
    Q_PROPERTY(bool routerUnreachable READ routerUnreachable NOTIFY routerUnreachableChanged
                   BINDABLE bindableRouterUnreachable)
    Q_PROPERTY(QVariant lastReadAt READ lastReadAtVariant NOTIFY lastReadAtChanged)

public:
    // QML's SessionMonitor: the one of the composition provided to the engine.
    static SessionMonitor* create(QQmlEngine* engine, QJSEngine*);

    // How a session that was read went.
    enum class SessionEnd {
        // Its time or data was used up: the router removed it at its limit.
        RanOut,
        // It went with time and data left (the router or the network ended it).
        Dropped,
    };
    Q_ENUM(SessionEnd)

    SessionMonitor(AppSettings* settings, HotspotRepository* repository, WifiStep* wifiStep,
                   SessionAlerts* alerts, QObject* parent = nullptr);
    ~SessionMonitor() override;

    // The account whose code the readings look the session up by.
    void setAccount(SessionAccount* account) { _account = account; }

    const std::optional<SessionSnapshot>& snapshot() const { return _snapshot.value(); }
    bool hasSnapshot() const { return _hasSnapshot; }
    QBindable<bool> bindableHasSnapshot() { return &_hasSnapshot; }
    bool loading() const { return _loading; }
    QBindable<bool> bindableLoading() { return &_loading; }
    const std::optional<QString>& error() const { return _error.value(); }
    const std::optional<QString>& apiWarning() const { return _apiWarning.value(); }
    // The latest refresh reached neither the router's API nor its status page; `snapshot`
    // is then the last reading that did, taken at `lastReadAt`.
    bool routerUnreachable() const { return _routerUnreachable; }
    QBindable<bool> bindableRouterUnreachable() { return &_routerUnreachable; }
    const std::optional<QDateTime>& lastReadAt() const { return _lastReadAt.value(); }
    bool isRefreshing() const { return _refreshRunning; }
    bool isPolling() const { return _pollTimer != nullptr; }

    // At most one refresh runs: a call made while one runs waits for it, then reads afresh.
    QCoro::Task<> refresh();
    Q_INVOKABLE QCoro::QmlTask refreshAsync();
    Q_INVOKABLE void startPolling();
    Q_INVOKABLE void stopPolling();
    // A login or a logout: the session read before says nothing of how the next one ends.
    void forgetSessionEnd();

    // Period of the poll; tests shorten it.
    std::chrono::milliseconds pollInterval{std::chrono::seconds(15)};
    // While polling, a session read with less time left than a period is read again this
    // long after its time is up, not at the next tick: its end shows at once.
    std::chrono::milliseconds endCheckDelay{std::chrono::seconds(1)};

signals:
    void hasSnapshotChanged();
    void snapshotChanged();
    void loadingChanged();
    void errorChanged();
    void apiWarningChanged();
    void routerUnreachableChanged();
    void lastReadAtChanged();
    // A reading that reached the router, once every state it changes is set.
    void readingTaken(const SessionSnapshot& snapshot, const QDateTime& at);
    // The session the last reading showed is gone; `last` is that reading.
    void sessionEnded(SessionMonitor::SessionEnd how, const SessionSnapshot& last);

private:
    SessionSnapshot snapshotValue() const { return snapshot().value_or(SessionSnapshot()); }
    QVariant errorVariant() const;
    QVariant apiWarningVariant() const;
    QVariant lastReadAtVariant() const;

    // The text of a catalog key in the language in force.
    QString _text(const char* key) const;
    QCoro::Task<> _refresh();
    void _onPollTick();
    SessionSnapshot _sanitizeTimeLeft(const SessionSnapshot& reading);
    // A reading without the session that the last one showed with (almost) nothing left:
    // the voucher ran out between the two.
    void _followSessionEnd(const SessionSnapshot& reading, const QDateTime& now);

    AppSettings* _settings;
    HotspotRepository* _repository;
    WifiStep* _wifiStep;
    SessionAlerts* _alerts;
    SessionAccount* _account = nullptr;

    QTimer* _pollTimer = nullptr;
    // True while a refresh runs, or while the turn passes to the next one waiting.
    bool _refreshRunning = false;
    std::deque<std::coroutine_handle<>> _refreshWaiters;
    // Suspends a refresh until the one under way hands it the turn.
    struct RefreshTurn {
        SessionMonitor* monitor;
        bool await_ready() const noexcept { return !monitor->_refreshRunning; }
        void await_suspend(std::coroutine_handle<> waiter) {
            monitor->_refreshWaiters.push_back(waiter);
        }
        void await_resume() const noexcept {}
    };
    std::optional<Duration> _lastTimeLeft;
    std::optional<Duration> _lastUptime;
    SessionEndWatch _endWatch;
    QTimer _endCheck;

    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, std::optional<SessionSnapshot>, _snapshot,
                               &SessionMonitor::snapshotChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, bool, _hasSnapshot,
                               &SessionMonitor::hasSnapshotChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, bool, _loading, &SessionMonitor::loadingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, std::optional<QString>, _error,
                               &SessionMonitor::errorChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, std::optional<QString>, _apiWarning,
                               &SessionMonitor::apiWarningChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, bool, _routerUnreachable,
                               &SessionMonitor::routerUnreachableChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionMonitor, std::optional<QDateTime>, _lastReadAt,
                               &SessionMonitor::lastReadAtChanged)
};
