#include "views/home_view.h"

#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "widgets/session_stats_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>

HomeView::HomeView(QObject* parent) : ControllerView(parent) {}

const SessionSnapshot* HomeView::_snapshot() const {
    if (!_controller || !_controller->snapshot())
        return nullptr;
    return &*_controller->snapshot();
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

bool HomeView::showsRestWarning(const std::optional<SessionSnapshot>& snapshot,
                                const std::optional<QString>& restWarning, bool routerUnreachable) {
    return !routerUnreachable && snapshot && snapshot->source == QLatin1String("html") &&
           restWarning;
}

HomeView::StateBlock HomeView::stateBlock() const {
    return _controller ? blockFor(_controller->snapshot(), _controller->routerUnreachable())
                       : StateBlock::Loading;
}

bool HomeView::isVoucher() const {
    return _controller && voucherFlag(_controller->isVoucher(), _controller->snapshot());
}

QString HomeView::zoneName() const {
    return _controller ? _controller->zone().name : QString();
}

QString HomeView::purchaseUrl() const {
    return _controller ? _controller->zone().purchaseUrl : QString();
}

bool HomeView::showPurchase() const {
    return _controller && !_controller->zone().purchaseUrl.trimmed().isEmpty();
}

QString HomeView::restWarningKey() const {
    if (!_controller || !showsRestWarning(_controller->snapshot(), _controller->restWarning(),
                                          _controller->routerUnreachable()))
        return {};
    return *_controller->restWarning();
}

bool HomeView::routerUnreachable() const {
    return _controller && _controller->routerUnreachable();
}

QString HomeView::lastReadText() const {
    if (!_controller || !_controller->lastReadAt() || !_controller->snapshot())
        return {};
    return _controller->lastReadAt()->toString(QStringLiteral("HH:mm"));
}

QString HomeView::errorText() const {
    return _controller ? _controller->error().value_or(QString()) : QString();
}

QString HomeView::user() const {
    const SessionSnapshot* s = _snapshot();
    return s ? s->user.value_or(QString()) : QString();
}

bool HomeView::showHeroNetwork() const {
    return _controller && !_controller->currentSsid().trimmed().isEmpty();
}

QString HomeView::timeLeftText() const {
    const SessionSnapshot* s = _snapshot();
    return Formatters::duration(s ? s->effectiveTimeLeft(Clock::now()) : std::nullopt);
}

bool HomeView::timeLeftCritical() const {
    const SessionSnapshot* s = _snapshot();
    return s && isTimeLeftCritical(s->effectiveTimeLeft(Clock::now()));
}

bool HomeView::hasGauge() const {
    const SessionSnapshot* s = _snapshot();
    return s && s->usagePercent().has_value();
}

double HomeView::gaugeFraction() const {
    const SessionSnapshot* s = _snapshot();
    const std::optional<double> percent = s ? s->usagePercent() : std::nullopt;
    return percent ? std::clamp(*percent / 100.0, 0.0, 1.0) : 0.0;
}

bool HomeView::gaugeCritical() const {
    const SessionSnapshot* s = _snapshot();
    const std::optional<double> percent = s ? s->usagePercent() : std::nullopt;
    return percent && isGaugeCritical(*percent);
}

QString HomeView::percentText() const {
    const SessionSnapshot* s = _snapshot();
    const std::optional<double> percent = s ? s->usagePercent() : std::nullopt;
    return percent ? QString::number(roundedPercent(*percent)) + QStringLiteral(" %") : QString();
}

QVariantList HomeView::facts() const {
    const SessionSnapshot* s = _snapshot();
    if (!s)
        return {};
    QList<StatRow> facts{
        {QStringLiteral("download"), QStringLiteral("received"), Formatters::bytes(s->bytesIn), {}},
        {QStringLiteral("upload"), QStringLiteral("sent"), Formatters::bytes(s->bytesOut), {}},
        {QStringLiteral("wifi_tethering"),
         QStringLiteral("uptime"),
         Formatters::duration(s->uptime),
         {}},
    };
    if (s->address)
        facts.append({QStringLiteral("public"), QStringLiteral("address"), *s->address, {}});
    return SessionStatsRows::toVariant(facts);
}

QString HomeView::sourceKey() const {
    const SessionSnapshot* s = _snapshot();
    return s ? SessionStatsRows::sourceKey(*s) : QStringLiteral("source_html");
}

QString HomeView::modeKey() const {
    return SessionStatsRows::modeKey(isVoucher());
}

QVariantList HomeView::statsRows() const {
    const SessionSnapshot* s = _snapshot();
    return s ? SessionStatsRows::toVariant(SessionStatsRows::rows(*s, Clock::now()))
             : QVariantList();
}

QVariantList HomeView::planRows() const {
    const SessionSnapshot* s = _snapshot();
    return s ? SessionStatsRows::toVariant(SessionStatsRows::planRows(*s)) : QVariantList();
}
