#include "services/unmanaged_wifi_service.h"

QCoro::Task<std::optional<QString>> UnmanagedWifiService::ensureConnected(QList<SavedNetwork>) {
    co_return std::nullopt;
}

QCoro::Task<> UnmanagedWifiService::revalidate(QList<SavedNetwork>) {
    co_return;
}

QCoro::Task<std::optional<QString>> UnmanagedWifiService::currentSsid() {
    co_return std::nullopt;
}

std::optional<QString> UnmanagedWifiService::unavailableReason() const {
    return QStringLiteral("wifi_unmanaged");
}
