#pragma once

#include "data/models/saved_network.h"
#include "data/models/zone_tariff.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The zone this installation serves. The values are built in; an installation file
// "zone.json" (beside the program, or system-wide for a packaged one: installationFiles())
// may set any field (keys as the field names), which is where the RouterOS API password
// comes from: no secret is written in the source. QML reads the zone's names and addresses;
// the API account stays on this side.
struct ZoneConfig {
    Q_GADGET
    QML_VALUE_TYPE(zoneConfig)
    QML_UNCREATABLE("read from the settings")
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString ssid MEMBER ssid)
    Q_PROPERTY(QString gatewayIp MEMBER gatewayIp)
    Q_PROPERTY(QString purchaseUrl MEMBER purchaseUrl)
    Q_PROPERTY(QString apiPort MEMBER apiPort)

public:
    QString id;
    QString name;
    QString ssid;
    QString gatewayIp;
    QList<SavedNetwork> networks;
    QList<ZoneTariff> tariffs;
    QString purchaseUrl;
    QString apiUser;
    QString apiPassword;
    QString apiPort;

    // The TCP port an apiPort text names: a whole decimal number from 1 to 65535, white space
    // around it allowed; an empty text is the standard port 8728. Absent for anything else.
    static std::optional<quint16> apiPortNumber(const QString& text);

    // The built-in zone, without any installation file (API password empty).
    static ZoneConfig shipped();
    // The zone files of this installation, the first one present being used: zone.json
    // beside the program, then (outside Windows) the system-wide one of a packaged program.
    static QStringList installationFiles();
    // The zone of this installation: the built-in zone with the first of installationFiles()
    // applied, read once.
    static const ZoneConfig& instance();
    // The built-in zone with the file at path applied; a missing file keeps the built-in
    // zone, a malformed one (or one longer than kMaxFileBytes) is logged and ignored.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static ZoneConfig load(const QString& path);
    // base with the fields of a zone.json document applied; absent when the document is
    // malformed (error says why).
    static std::optional<ZoneConfig> fromJson(const QByteArray& json, const ZoneConfig& base,
                                              QString* error = nullptr);
};
