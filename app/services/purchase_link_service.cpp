#include "services/purchase_link_service.h"

#include "core/utils/log.h"

#include <QDesktopServices>

#include <exception>

namespace {
UrlLauncher::LaunchFunction& launchFunction() {
    static UrlLauncher::LaunchFunction function;
    return function;
}
} // namespace

bool UrlLauncher::launch(const QUrl& url) {
    if (launchFunction())
        return launchFunction()(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setLaunchFunction(LaunchFunction launch) {
    launchFunction() = std::move(launch);
}

std::optional<QUrl> UrlLauncher::checkedUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // Without a host a browser guesses one, or opens a file.
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

namespace {
bool launchCaught(const QUrl& url, const UrlLauncher::LaunchFunction& launch) {
    try {
        return launch ? launch(url) : UrlLauncher::launch(url);
    } catch (const std::exception& error) {
        qCWarning(lcDesktop).noquote()
            << "UrlLauncher.open error: " + QString::fromUtf8(error.what());
    } catch (...) {
        qCWarning(lcDesktop).noquote() << "UrlLauncher.open error: unknown";
    }
    return false;
}
} // namespace

QCoro::Task<bool> UrlLauncher::open(QString address, LaunchFunction launch) {
    const std::optional<QUrl> url = checkedUrl(address);
    if (!url) {
        qCWarning(lcDesktop).noquote() << "UrlLauncher.open refused: " + address;
        co_return false;
    }
    co_return launchCaught(*url, launch);
}

const QUrl& UrlLauncher::locationSettingsUrl() {
    static const QUrl url(QStringLiteral("ms-settings:privacy-location"), QUrl::StrictMode);
    return url;
}

QCoro::Task<bool> UrlLauncher::openLocationSettings(LaunchFunction launch) {
    co_return launchCaught(locationSettingsUrl(), launch);
}

PurchaseLinkService::PurchaseLinkService(QString purchaseUrl, UrlLauncher::LaunchFunction launch)
    : _purchaseUrl(std::move(purchaseUrl)), _launch(std::move(launch)) {}

QCoro::Task<bool> PurchaseLinkService::open() const {
    return UrlLauncher::open(_purchaseUrl, _launch);
}
