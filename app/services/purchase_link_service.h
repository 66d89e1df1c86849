#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Hands web addresses to the user's default browser. The launch function is process-wide
// so that tests can replace it; by default it is the platform's URL opener.
class UrlLauncher {
public:
    // True when the address was handed to the browser.
    using LaunchFunction = std::function<bool(const QUrl&)>;

    static bool launch(const QUrl& url);
    // An empty function restores the platform's opener.
    static void setLaunchFunction(LaunchFunction launch);

    // The address as a URL when it parses, its scheme is http or https and it names a host;
    // anything else is never handed to the browser.
    static std::optional<QUrl> checkedUrl(const QString& address);
    // checkedUrl, then launch; false for a refused address or a launch that fails or
    // throws.
    static QCoro::Task<bool> open(QString address, LaunchFunction launch = {});

    // Windows' location privacy settings, the one address outside http and https that is
    // ever launched: its text is fixed here, never taken from outside.
    static const QUrl& locationSettingsUrl();
    static QCoro::Task<bool> openLocationSettings(LaunchFunction launch = {});
};

// Opens the zone's voucher purchase page in the browser.
class PurchaseLinkService {
public:
    explicit PurchaseLinkService(QString purchaseUrl, UrlLauncher::LaunchFunction launch = {});

    // True when the page was handed to the browser.
    QCoro::Task<bool> open() const;

private:
    QString _purchaseUrl;
    UrlLauncher::LaunchFunction _launch;
};
