#pragma once

#include "core/utils/duration.h"
#include "services/hotspot_wifi_service.h"

#include <memory>

// This computer's way of managing Wi-Fi: netsh on Windows, and wherever a netsh is on the
// PATH (the demo's and the tests' stand-in); otherwise NetworkManager on the system bus
// when it runs, or nothing (Wi-Fi is left to the user).
std::unique_ptr<HotspotWifiService> createWifiService(Duration connectTimeout);
