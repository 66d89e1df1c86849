#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One Wi-Fi network of the zone. Networks are the same when their SSIDs are equal,
// character for character; the password takes no part in equality. QML sees the name and
// whether the network is open: a passphrase has no business on a screen.
struct SavedNetwork {
    Q_GADGET
    QML_VALUE_TYPE(savedNetwork)
    QML_UNCREATABLE("read from the Wi-Fi step")
    Q_PROPERTY(QString ssid MEMBER ssid)
    Q_PROPERTY(bool isOpen READ isOpen)

public:
    QString ssid;
    QString password; // WPA passphrase; empty for an open network

    bool isOpen() const { return password.trimmed().isEmpty(); }
    friend bool operator==(const SavedNetwork& a, const SavedNetwork& b) {
        return a.ssid == b.ssid;
    }
};
