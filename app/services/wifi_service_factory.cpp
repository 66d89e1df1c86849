#include "services/wifi_service_factory.h"

#include "services/windows_wifi_service.h"

#ifndef Q_OS_WIN
#include "services/network_manager/system_bus_wifi_service.h"

#include <QStandardPaths>
#endif

std::unique_ptr<HotspotWifiService> createWifiService(Duration connectTimeout) {
#ifndef Q_OS_WIN
    if (QStandardPaths::findExecutable(QStringLiteral("netsh")).isEmpty())
        return std::make_unique<SystemBusWifiService>(connectTimeout);
#endif
    return std::make_unique<WindowsWifiService>(connectTimeout);
}
