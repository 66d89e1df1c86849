#pragma once

#include <QString>

// One Wi-Fi network of the zone. Networks are the same when their SSIDs are equal,
// character for character; the password takes no part in equality.
struct SavedNetwork {
    QString ssid;
    QString password; // WPA passphrase; empty for an open network

    bool isOpen() const { return password.trimmed().isEmpty(); }
    friend bool operator==(const SavedNetwork& a, const SavedNetwork& b) {
        return a.ssid == b.ssid;
    }
};
