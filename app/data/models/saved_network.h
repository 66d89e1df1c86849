#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <functional>

// One Wi-Fi network of the zone. Networks are the same when their SSIDs are equal,
// character for character; the password takes no part in equality.
struct SavedNetwork {
    QString ssid;
    QString password; // WPA passphrase; empty for an open network

    bool isOpen() const { return password.trimmed().isEmpty(); }
    QJsonObject toJson() const {
        return QJsonObject{{QStringLiteral("ssid"), ssid}, {QStringLiteral("password"), password}};
    }
    friend bool operator==(const SavedNetwork& a, const SavedNetwork& b) {
        return a.ssid == b.ssid;
    }
};

inline size_t qHash(const SavedNetwork& network, size_t seed = 0) {
    return qHash(network.ssid, seed);
}

template <> struct std::hash<SavedNetwork> {
    size_t operator()(const SavedNetwork& network) const noexcept { return qHash(network.ssid); }
};
