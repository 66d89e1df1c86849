#include "providers/session_monitor.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "data/repositories/hotspot_repository.h"
#include "providers/app_settings.h"
#include "providers/change_batch.h"
#include "providers/session_account.h"
#include "providers/session_alerts.h"
#include "providers/wifi_step.h"

#include <exception>

using namespace std::chrono;

namespace {
QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

// The time left in the frozen-figure log line: hours, then two-digit minutes and
// seconds and six-digit microseconds (0:49:30.000000).
QString logDuration(Duration d) {
    const qint64 us = d.count();
    const qint64 sign = us < 0 ? -1 : 1;
    const qint64 total = us * sign;
    const qint64 hours = total / 3600000000LL;
    const qint64 minutes = (total / 60000000LL) % 60;
    const qint64 secs = (total / 1000000LL) % 60;
    const qint64 micros = total % 1000000LL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(sign < 0 ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}
} // namespace

SessionMonitor::SessionMonitor(AppSettings* settings, HotspotRepository* repository,
                               WifiStep* wifiStep, SessionAlerts* alerts, QObject* parent)
    : QObject(parent), _settings(settings), _repository(repository), _wifiStep(wifiStep),
      _alerts(alerts) {
    _endCheck.setSingleShot(true);
    // Not dropped like a tick: it may come while the refresh that set it still finishes.
    connect(&_endCheck, &QTimer::timeout, this, [this] { refresh(); });
}

SessionMonitor::~SessionMonitor() {
    stopPolling();
}

QCoro::Task<> SessionMonitor::refresh() {
    co_await _refresh();
}

QCoro::QmlTask SessionMonitor::refreshAsync() {
    return refresh();
}

void SessionMonitor::_onPollTick() {
    // A refresh that outlasts the period is not joined by another: the tick is dropped,
    // so slow readings never pile up behind one another.
    if (_refreshRunning) {
        qCDebug(lcSession).noquote() << "SessionController: refresh en cours, tick ignoré";
        return;
    }
    refresh();
}

QCoro::Task<> SessionMonitor::_refresh() {
    // One refresh at a time. A command's refresh waits for the one under way and then reads
    // afresh, so what it reports is read after the command's own login or logout.
    if (_refreshRunning)
        co_await RefreshTurn{this};
    _refreshRunning = true;
    {
        // The screens show the refresh at once, not only once the Wi-Fi name has been read.
        ChangeBatch batch;
        batch.set(_loading, true);
        batch.set(_error, std::optional<QString>());
    }
    // The Wi-Fi name and the reading do not depend on each other: netsh runs while the
    // router answers, and the screens show the name as soon as it is known.
    QCoro::Task<> ssid = _wifiStep->syncCurrentSsid();

    std::optional<HotspotReading> reading;
    std::optional<SessionSnapshot> taken;
    QDateTime takenAt;
    QString failure;
    try {
        reading = co_await _repository->fetch(_settings->gatewayIp(), _settings->apiTarget(),
                                              _account->voucher());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // A reading from a router that cannot be reached says nothing of the session: the last
    // figures stay, with the time they were read.
    if (reading && !reading->routerUnreachable) {
        taken = _sanitizeTimeLeft(reading->snapshot);
        takenAt = Clock::now();
        _followSessionEnd(*taken, takenAt);
        _alerts->check(taken);
    }

    // The screens take the reading in with the Wi-Fi name, in one change.
    co_await ssid;

    if (reading) {
        {
            ChangeBatch batch;
            if (taken) {
                batch.set(_snapshot, taken);
                batch.set(_hasSnapshot, true);
            }
            batch.set(_apiWarning, reading->apiWarning());
            if (taken)
                _account->sessionRead(*taken, batch);
            batch.set(_routerUnreachable, reading->routerUnreachable);
            if (taken)
                batch.set(_lastReadAt, std::optional<QDateTime>(takenAt));
        }
        if (taken)
            failure = co_await _account->learnUser(*taken, reading->rediscoveredUser);
    }
    {
        ChangeBatch batch;
        batch.set(_loading, false);
        if (!failure.isEmpty()) {
            batch.set(_error, std::optional<QString>(_text("refresh_error")));
            qCWarning(lcSession).noquote() << "SessionController.refresh error: " + failure;
        }
    }
    if (taken)
        emit readingTaken(*taken, takenAt);
    // The turn goes to the refresh that waited longest, on the next turn of the event
    // loop, so that no tick slips in between; without one it is free.
    if (_refreshWaiters.empty()) {
        _refreshRunning = false;
    } else {
        const std::coroutine_handle<> next = _refreshWaiters.front();
        _refreshWaiters.pop_front();
        QMetaObject::invokeMethod(
            this, [next] { next.resume(); }, Qt::QueuedConnection);
    }
}

void SessionMonitor::_followSessionEnd(const SessionSnapshot& reading, const QDateTime& now) {
    _endCheck.stop();
    if (reading.connected) {
        _endWatch.sessionRead(reading, now);
        const std::optional<Duration> left = reading.sessionTimeLeft;
        if (_pollTimer && left && *left < pollInterval)
            _endCheck.start(duration_cast<milliseconds>(*left) + endCheckDelay);
        return;
    }
    if (const std::optional<SessionSnapshot> last = _endWatch.lastRead()) {
        if (_endWatch.ranOut(now, pollInterval)) {
            qCDebug(lcSession).noquote()
                << "SessionController: session terminée par le routeur, voucher épuisé";
            _account->sessionRanOut();
            _alerts->sessionRanOut(*last);
            emit sessionEnded(SessionEnd::RanOut, *last);
        } else {
            emit sessionEnded(SessionEnd::Dropped, *last);
        }
    }
    _endWatch.reset();
}

void SessionMonitor::forgetSessionEnd() {
    _endWatch.reset();
}

void SessionMonitor::startPolling() {
    stopPolling();
    _pollTimer = new QTimer(this);
    _pollTimer->setInterval(pollInterval);
    connect(_pollTimer, &QTimer::timeout, this, &SessionMonitor::_onPollTick);
    _pollTimer->start();
}

void SessionMonitor::stopPolling() {
    _endCheck.stop();
    if (!_pollTimer)
        return;
    _pollTimer->stop();
    _pollTimer->deleteLater();
    _pollTimer = nullptr;
}

SessionSnapshot SessionMonitor::_sanitizeTimeLeft(const SessionSnapshot& reading) {
    const std::optional<Duration> timeLeft = reading.sessionTimeLeft;
    const std::optional<Duration> uptime = reading.uptime;
    const bool frozen = timeLeft && uptime && _lastTimeLeft && *timeLeft == *_lastTimeLeft &&
                        _lastUptime && *uptime != *_lastUptime;
    _lastTimeLeft = timeLeft;
    _lastUptime = uptime;
    if (!frozen)
        return reading;
    qCDebug(lcSession).noquote() << "SessionController: session-time-left figé (" +
                                        logDuration(*timeLeft) + "), ignoré";
    SessionSnapshot copy = reading;
    copy.sessionTimeLeft.reset();
    copy.timeLeftFrozen = true;
    return copy;
}

QVariant SessionMonitor::errorVariant() const {
    return optionalText(_error.value());
}

QVariant SessionMonitor::apiWarningVariant() const {
    return optionalText(_apiWarning.value());
}

QVariant SessionMonitor::lastReadAtVariant() const {
    const std::optional<QDateTime>& at = _lastReadAt.value();
    return at ? QVariant(*at) : QVariant();
}

QString SessionMonitor::_text(const char* key) const {
    return _settings->text(key);
}
