/*
 * Derives the home screen's properties from the controller's state and the session countdown.
 * Changes in readings, voucher mode, network name and countdown run _update, which recomputes the
 * figures in one pass and hands each to _assign. Loading changes go to _followLoading instead,
 * which alone keeps the retry state and the time of the last attempt. _demand tells the countdown
 * whether this view wants it to run, and so is repeated when the countdown, the controller or the
 * active flag changes.
 */
#include "views/home_view.h"

#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/session_thresholds.h"
#include "widgets/session_stats_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>

HomeView::HomeView(QObject* parent)
    : ControllerView(parent), _facts(this), _statsRows(this), _planRows(this) {
    // The timer ends one hold and must not fire again by itself; _followLoading starts it anew
    // when needed.
    _busyHold.setSingleShot(true);
    connect(&_busyHold, &QTimer::timeout, this,
            [this] { _assign(_retrying, false, &HomeView::retryingChanged); });
}

HomeView::StateBlock HomeView::blockFor(const std::optional<SessionSnapshot>& snapshot,
                                        bool routerUnreachable) {
    // Only a missing snapshot makes reachability matter: a connected session read earlier keeps
    // its block while the router is away.
    if (!snapshot)
        return routerUnreachable ? StateBlock::NoSession : StateBlock::Loading;
    return snapshot->connected ? StateBlock::Session : StateBlock::NoSession;
}

bool HomeView::voucherFlag(std::optional<bool> stored,
                           const std::optional<SessionSnapshot>& snapshot) {
    // A stored false is an answer too: the user "VC123" then counts as a member despite the
    // prefix.
    if (stored)
        return *stored;
    if (!snapshot || !snapshot->user)
        return false;
    return snapshot->user->toLower().startsWith(QLatin1String("vc"));
}

bool HomeView::isGaugeCritical(double usagePercent) {
    return usagePercent >= SessionThresholds::gaugeHigh;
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
    // An unknown address leaves the row out instead of showing it blank, so the list has three or
    // four rows.
    if (s.address)
        facts.append({QStringLiteral("public"), QStringLiteral("address"), *s.address, {}});
    return facts;
}

void HomeView::setCountdown(SessionCountdown* countdown) {
    if (countdown == _countdown)
        return;
    // The old countdown must lose this view's demand as well as its connections, or it would keep
    // a request from a view that no longer listens.
    if (_countdown) {
        _countdown->setDemand(this, std::nullopt);
        disconnect(_countdown, nullptr, this, nullptr);
    }
    _countdown = countdown;
    if (_countdown)
        for (auto notify : {&SessionCountdown::liveChanged, &SessionCountdown::standingChanged})
            connect(_countdown, notify, this, &HomeView::_update);
    _demand();
    _update();
    emit countdownChanged();
}

// The figures aren't recomputed here; only the demand changes, and the countdown's signals bring
// the next update.
void HomeView::setActive(bool active) {
    if (active == _active)
        return;
    _active = active;
    _demand();
    emit activeChanged();
}

// Passing nullopt withdraws the demand, which happens while the screen is hidden or there is no
// controller to show.
void HomeView::_demand() {
    // The long form of the times: seconds under an hour, minutes from there on.
    if (_countdown)
        _countdown->setDemand(this, _active && _controller
                                        ? std::optional(SessionCountdown::Resolution::Long)
                                        : std::nullopt);
}

void HomeView::_follow(SessionController* controller) {
    SessionMonitor* monitor = controller->monitor();
    for (auto notify : {&SessionMonitor::snapshotChanged, &SessionMonitor::routerUnreachableChanged,
                        &SessionMonitor::apiWarningChanged, &SessionMonitor::lastReadAtChanged,
                        &SessionMonitor::errorChanged})
        connect(monitor, notify, this, &HomeView::_update);
    connect(controller->account(), &SessionAccount::isVoucherChanged, this, &HomeView::_update);
    connect(controller->wifiStep(), &WifiStep::currentSsidChanged, this, &HomeView::_update);
    // Loading has its own handler because _update also runs for countdown changes, and the time of
    // the last attempt may move only when a reading ends.
    connect(monitor, &SessionMonitor::loadingChanged, this, &HomeView::_followLoading);
    _demand();
}

void HomeView::_followLoading() {
    if (_controller && _controller->monitor()->loading()) {
        // A hold left from the previous reading would otherwise run out during this one and clear
        // the retry state too early.
        _busyHold.stop();
        _busySince.start();
        _assign(_retrying, true, &HomeView::retryingChanged);
        return;
    }
    _assign(_lastAttemptText, Formatters::timeOfDay(Clock::now(), true),
            &HomeView::lastAttemptTextChanged);
    // What remains of the minimum display time: with 700 ms, a reading that fails after 200 ms is
    // shown for 500 ms more, while one that took 900 ms gives a negative rest and clears at once.
    // If no start was seen the timer is invalid and nothing is held.
    const qint64 left = _busySince.isValid() ? minimumBusy.count() - _busySince.elapsed() : 0;
    if (left > 0)
        _busyHold.start(std::chrono::milliseconds(left));
    else
        _assign(_retrying, false, &HomeView::retryingChanged);
}

void HomeView::_update() {
    SessionController* c = _controller;
    // A named empty value gives the reference below something that lasts to the end of the method
    // when there is no controller.
    const std::optional<SessionSnapshot> none;
    const SessionMonitor* m = c ? c->monitor() : nullptr;
    const std::optional<SessionSnapshot>& snapshot = m ? m->snapshot() : none;
    const bool unreachable = m && m->routerUnreachable();
    const bool lastKnown = unreachable && snapshot && snapshot->connected;
    const std::optional<QDateTime> readAt = m ? m->lastReadAt() : std::nullopt;
    // The figures as they stand now: the countdown's, counted on from the last reading
    // (while the router is away they stand as read); without a countdown, as read.
    std::optional<SessionSnapshot> live = snapshot;
    // Starting from the time of the reading, not the current time, keeps uncounted figures still:
    // a session read at 12:00 shows the same time left at 12:10. The clock serves only when
    // nothing has been read.
    QDateTime now = readAt.value_or(Clock::now());
    const bool counted = snapshot && _countdown && _countdown->live();
    // The figures and their moment have to be replaced together, since the time left and the
    // statistics rows are worked out from the pair.
    if (counted) {
        live = _countdown->live();
        now = _countdown->at();
    }
    const SessionSnapshot* s = live ? &*live : nullptr;
    const std::optional<Duration> left = counted ? _countdown->timeLeft()
                                         : s     ? s->effectiveTimeLeft(now)
                                                 : std::nullopt;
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
    // The warning can be dereferenced here because showsApiWarning is true only when it holds a
    // value.
    _assign(_apiWarningKey,
            m && showsApiWarning(snapshot, m->apiWarning(), unreachable) ? *m->apiWarning()
                                                                         : QString(),
            &HomeView::apiWarningKeyChanged);
    _assign(_routerUnreachable, unreachable, &HomeView::routerUnreachableChanged);
    _assign(_lastKnown, lastKnown, &HomeView::lastKnownChanged);
    // Both are needed: a reading time without a session snapshot to go with it leaves the text
    // empty.
    _assign(_lastReadText, readAt && s ? Formatters::timeOfDay(*readAt) : QString(),
            &HomeView::lastReadTextChanged);
    _assign(_errorText, m ? m->error().value_or(QString()) : QString(),
            &HomeView::errorTextChanged);
    _assign(_user, s ? s->user.value_or(QString()) : QString(), &HomeView::userChanged);
    _assign(_showHeroNetwork, c && !c->wifiStep()->currentSsid().trimmed().isEmpty(),
            &HomeView::showHeroNetworkChanged);
    _assign(_timeLeftText, Formatters::duration(left), &HomeView::timeLeftTextChanged);
    _assign(_timeLeftCritical, s && SessionThresholds::isTimeLow(left),
            &HomeView::timeLeftCriticalChanged);
    _assign(_timeUnlimited, s && s->timeUnlimited(), &HomeView::timeUnlimitedChanged);
    // No percentage means no gauge, and the fraction's 0 is then just a filler, not a measured
    // share.
    _assign(_hasGauge, percent.has_value(), &HomeView::hasGaugeChanged);
    // The bar stops at full while the text and the critical test get the raw value: at 130 % the
    // fraction is 1.0, but Formatters::percent still receives 130.
    _assign(_gaugeFraction, percent ? std::clamp(*percent / 100.0, 0.0, 1.0) : 0.0,
            &HomeView::gaugeFractionChanged);
    _assign(_gaugeCritical, percent && isGaugeCritical(*percent), &HomeView::gaugeCriticalChanged);
    _assign(_percentText, Formatters::percent(percent), &HomeView::percentTextChanged);
    // The fallback equals the field's initial value, so the key is the same before the first
    // snapshot and after one is lost.
    _assign(_sourceKey, s ? SessionStatsRows::sourceKey(*s) : QStringLiteral("source_html"),
            &HomeView::sourceKeyChanged);
    _assign(_modeKey, SessionStatsRows::modeKey(voucher), &HomeView::modeKeyChanged);
    // Without a snapshot the three lists are emptied, so no rows of an earlier session remain.
    _facts.setRows(s ? factsOf(*s) : QList<StatRow>());
    // It gets the same moment as the time left above, so the card and the hero agree.
    _statsRows.setRows(s ? SessionStatsRows::rows(*s, now) : QList<StatRow>());
    _planRows.setRows(s ? SessionStatsRows::planRows(*s) : QList<StatRow>());
}
