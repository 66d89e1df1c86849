#include "views/home_view.h"

#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "widgets/session_stats_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
// What the screen shows of the figures that run with the clock.
struct ClockTexts {
    QString timeLeft;
    QString uptime;
    std::optional<int> percent;
    bool critical = false;
    bool operator==(const ClockTexts&) const = default;
};

ClockTexts clockTexts(const SessionSnapshot& reading, const QDateTime& readAt,
                      const QDateTime& at) {
    const SessionSnapshot s =
        HomeView::advanced(reading, std::chrono::milliseconds(readAt.msecsTo(at)));
    const std::optional<Duration> left = s.effectiveTimeLeft(at);
    const std::optional<double> percent = s.usagePercent();
    return {Formatters::duration(left), Formatters::duration(s.uptime),
            percent ? std::optional<int>(HomeView::roundedPercent(*percent)) : std::nullopt,
            HomeView::isTimeLeftCritical(left)};
}

qint64 floorDivide(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

HomeView::HomeView(QObject* parent)
    : ControllerView(parent), _facts(this), _statsRows(this), _planRows(this) {
    _tick.setSingleShot(true);
    _tick.setTimerType(Qt::PreciseTimer);
    connect(&_tick, &QTimer::timeout, this, &HomeView::_update);
    _busyHold.setSingleShot(true);
    connect(&_busyHold, &QTimer::timeout, this,
            [this] { _assign(_retrying, false, &HomeView::retryingChanged); });
}

HomeView::StateBlock HomeView::blockFor(const std::optional<SessionSnapshot>& snapshot,
                                        bool routerUnreachable) {
    if (!snapshot)
        return routerUnreachable ? StateBlock::NoSession : StateBlock::Loading;
    return snapshot->connected ? StateBlock::Session : StateBlock::NoSession;
}

bool HomeView::voucherFlag(std::optional<bool> stored,
                           const std::optional<SessionSnapshot>& snapshot) {
    if (stored)
        return *stored;
    if (!snapshot || !snapshot->user)
        return false;
    return snapshot->user->toLower().startsWith(QLatin1String("vc"));
}

bool HomeView::isTimeLeftCritical(std::optional<Duration> timeLeft) {
    return timeLeft && *timeLeft <= std::chrono::seconds(600);
}

bool HomeView::isGaugeCritical(double usagePercent) {
    return usagePercent >= 80.0;
}

int HomeView::roundedPercent(double usagePercent) {
    return int(std::lround(usagePercent));
}

bool HomeView::showsApiWarning(const std::optional<SessionSnapshot>& snapshot,
                               const std::optional<QString>& apiWarning, bool routerUnreachable) {
    return !routerUnreachable && snapshot && snapshot->source == QLatin1String("html") &&
           apiWarning;
}

QList<StatRow> HomeView::factsOf(const SessionSnapshot& s) {
    QList<StatRow> facts{
        {QStringLiteral("download"),
         QStringLiteral("received"),
         Formatters::bytes(s.bytesReceived()),
         {}},
        {QStringLiteral("upload"), QStringLiteral("sent"), Formatters::bytes(s.bytesSent()), {}},
        {QStringLiteral("wifi_tethering"),
         QStringLiteral("uptime"),
         Formatters::duration(s.uptime),
         {}},
    };
    if (s.address)
        facts.append({QStringLiteral("public"), QStringLiteral("address"), *s.address, {}});
    return facts;
}

SessionSnapshot HomeView::advanced(SessionSnapshot s, Duration elapsed) {
    const Duration gone =
        std::max<Duration>(std::chrono::floor<std::chrono::seconds>(elapsed), Duration::zero());
    if (s.uptime)
        s.uptime = *s.uptime + gone;
    if (s.sessionTimeLeft)
        s.sessionTimeLeft = std::max<Duration>(*s.sessionTimeLeft - gone, Duration::zero());
    return s;
}

std::optional<QDateTime> HomeView::nextClockChange(const SessionSnapshot& reading,
                                                   const QDateTime& readAt, const QDateTime& now) {
    const ClockTexts shown = clockTexts(reading, readAt, now);
    // The session time and the time left move at whole seconds counted from the reading,
    // the time to an expiry date (whole seconds) just after each second of the clock.
    const qint64 sinceReading = readAt.msecsTo(now);
    qint64 toReadingSecond = (floorDivide(sinceReading, 1000) + 1) * 1000 - sinceReading;
    qint64 toClockSecond = 1000 - (now.toMSecsSinceEpoch() - 1) % 1000;
    // No text shows a coarser unit than the minute.
    while (std::min(toReadingSecond, toClockSecond) <= 61'000) {
        const qint64 step = std::min(toReadingSecond, toClockSecond);
        const QDateTime at = now.addMSecs(step);
        if (clockTexts(reading, readAt, at) != shown)
            return at;
        if (toReadingSecond == step)
            toReadingSecond += 1000;
        if (toClockSecond == step)
            toClockSecond += 1000;
    }
    return std::nullopt;
}

void HomeView::_follow(SessionController* controller) {
    SessionMonitor* monitor = controller->monitor();
    for (auto notify : {&SessionMonitor::snapshotChanged, &SessionMonitor::routerUnreachableChanged,
                        &SessionMonitor::apiWarningChanged, &SessionMonitor::lastReadAtChanged,
                        &SessionMonitor::errorChanged})
        connect(monitor, notify, this, &HomeView::_update);
    connect(controller->account(), &SessionAccount::isVoucherChanged, this, &HomeView::_update);
    connect(controller->wifiStep(), &WifiStep::currentSsidChanged, this, &HomeView::_update);
    connect(monitor, &SessionMonitor::loadingChanged, this, &HomeView::_followLoading);
}

void HomeView::_followLoading() {
    if (_controller && _controller->monitor()->loading()) {
        _busyHold.stop();
        _busySince.start();
        _assign(_retrying, true, &HomeView::retryingChanged);
        return;
    }
    _assign(_lastAttemptText, Clock::now().toString(QStringLiteral("HH:mm:ss")),
            &HomeView::lastAttemptTextChanged);
    const qint64 left = _busySince.isValid() ? minimumBusy.count() - _busySince.elapsed() : 0;
    if (left > 0)
        _busyHold.start(std::chrono::milliseconds(left));
    else
        _assign(_retrying, false, &HomeView::retryingChanged);
}

void HomeView::_update() {
    SessionController* c = _controller;
    const std::optional<SessionSnapshot> none;
    const SessionMonitor* m = c ? c->monitor() : nullptr;
    const std::optional<SessionSnapshot>& snapshot = m ? m->snapshot() : none;
    const bool unreachable = m && m->routerUnreachable();
    const bool lastKnown = unreachable && snapshot && snapshot->connected;
    const std::optional<QDateTime> readAt = m ? m->lastReadAt() : std::nullopt;
    // While the router is away the figures stand as they were read: nothing says the
    // session went on, nor that it ended.
    const QDateTime now = lastKnown && readAt ? *readAt : Clock::now();
    // The figures as they stand now, counted on from the last reading; the next reading
    // corrects them.
    std::optional<SessionSnapshot> live;
    if (snapshot) {
        live = readAt ? advanced(*snapshot, std::chrono::milliseconds(readAt->msecsTo(now)))
                      : *snapshot;
    }
    const SessionSnapshot* s = live ? &*live : nullptr;
    const std::optional<Duration> left = s ? s->effectiveTimeLeft(now) : std::nullopt;
    const std::optional<double> percent = s ? s->usagePercent() : std::nullopt;
    const bool voucher = c && voucherFlag(c->account()->isVoucher(), snapshot);

    _assign(_stateBlock, c ? blockFor(snapshot, unreachable) : StateBlock::Loading,
            &HomeView::stateBlockChanged);
    _assign(_isVoucher, voucher, &HomeView::isVoucherChanged);
    _assign(_zoneName, c ? c->settings()->zone().name : QString(), &HomeView::zoneNameChanged);
    _assign(_purchaseUrl, c ? c->settings()->zone().purchaseUrl : QString(),
            &HomeView::purchaseUrlChanged);
    _assign(_showPurchase, c && !c->settings()->zone().purchaseUrl.trimmed().isEmpty(),
            &HomeView::showPurchaseChanged);
    _assign(_apiWarningKey,
            m && showsApiWarning(snapshot, m->apiWarning(), unreachable) ? *m->apiWarning()
                                                                         : QString(),
            &HomeView::apiWarningKeyChanged);
    _assign(_routerUnreachable, unreachable, &HomeView::routerUnreachableChanged);
    _assign(_lastKnown, lastKnown, &HomeView::lastKnownChanged);
    _assign(_lastReadText, readAt && s ? readAt->toString(QStringLiteral("HH:mm")) : QString(),
            &HomeView::lastReadTextChanged);
    _assign(_errorText, m ? m->error().value_or(QString()) : QString(),
            &HomeView::errorTextChanged);
    _assign(_user, s ? s->user.value_or(QString()) : QString(), &HomeView::userChanged);
    _assign(_showHeroNetwork, c && !c->wifiStep()->currentSsid().trimmed().isEmpty(),
            &HomeView::showHeroNetworkChanged);
    _assign(_timeLeftText, Formatters::duration(left), &HomeView::timeLeftTextChanged);
    _assign(_timeLeftCritical, s && isTimeLeftCritical(left), &HomeView::timeLeftCriticalChanged);
    _assign(_timeUnlimited, s && s->timeUnlimited(), &HomeView::timeUnlimitedChanged);
    _assign(_hasGauge, percent.has_value(), &HomeView::hasGaugeChanged);
    _assign(_gaugeFraction, percent ? std::clamp(*percent / 100.0, 0.0, 1.0) : 0.0,
            &HomeView::gaugeFractionChanged);
    _assign(_gaugeCritical, percent && isGaugeCritical(*percent), &HomeView::gaugeCriticalChanged);
    _assign(_percentText,
            percent ? QString::number(roundedPercent(*percent)) + QStringLiteral(" %") : QString(),
            &HomeView::percentTextChanged);
    _assign(_sourceKey, s ? SessionStatsRows::sourceKey(*s) : QStringLiteral("source_html"),
            &HomeView::sourceKeyChanged);
    _assign(_modeKey, SessionStatsRows::modeKey(voucher), &HomeView::modeKeyChanged);
    _facts.setRows(s ? factsOf(*s) : QList<StatRow>());
    _statsRows.setRows(s ? SessionStatsRows::rows(*s, now) : QList<StatRow>());
    _planRows.setRows(s ? SessionStatsRows::planRows(*s) : QList<StatRow>());

    // Only a session's figures run with the clock, and the view wakes only for a text that
    // changes.
    const std::optional<QDateTime> next =
        _stateBlock == StateBlock::Session && !lastKnown && snapshot && readAt
            ? nextClockChange(*snapshot, *readAt, now)
            : std::nullopt;
    if (!next) {
        _tick.stop();
        return;
    }
    // A moment late rather than early, so that the text has changed when the view looks.
    const qint64 wait = now.msecsTo(*next) * tickInterval.count() / 1000 + 2;
    _tick.start(std::chrono::milliseconds(wait));
}
