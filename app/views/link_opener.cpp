#include "views/link_opener.h"

#include "services/purchase_link_service.h"

QCoro::QmlTask LinkOpener::openAsync(const QString& address) {
    return UrlLauncher::open(address);
}

QCoro::QmlTask LinkOpener::openPurchaseAsync(const QString& purchaseUrl) {
    return PurchaseLinkService(purchaseUrl).open();
}

QCoro::QmlTask LinkOpener::openLocationSettingsAsync() {
    return UrlLauncher::openLocationSettings();
}

bool LinkOpener::canOpenLocationSettings() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}
