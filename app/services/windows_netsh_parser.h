#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Readers of the console output of `netsh`, English or French. They never fail: a value
// that cannot be found is absent (for the DHCP test: not disabled). The text is the
// decoded standard output as one string, CR LF or LF line breaks included.

// The trimmed value of the first line that begins (after white space) with `label`, in
// any letter case; absent when there is none or it is empty.
std::optional<QString> parseNetshField(const QString& text, const QString& label);

// The SSID the interface is connected to (`netsh wlan show interfaces`), or absent.
std::optional<QString> parseNetshSsid(const QString& text);

// The name of the wireless interface (`netsh wlan show interfaces`), or absent.
std::optional<QString> parseNetshInterfaceName(const QString& text);

// True when `netsh interface ip show config` reports that DHCP is off.
bool isNetshDhcpDisabled(const QString& text);

// True when `netsh wlan show interfaces` was refused because the application may not use
// the location (Windows 11 24H2 and later treat Wi-Fi details as location data).
bool isNetshLocationDenied(const QString& text);

// The names of the networks in range (`netsh wlan show networks`), hidden ones left out;
// absent when the text is no list of networks at all.
std::optional<QStringList> parseNetshVisibleNetworks(const QString& text);
