#include "data/models/zone_config.h"

#include "core/utils/log.h"
#include "zone_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {
I18nText i18n(const char* fr, const char* en, const char* mg) {
    return {{QStringLiteral("fr"), QString::fromUtf8(fr)},
            {QStringLiteral("en"), QString::fromUtf8(en)},
            {QStringLiteral("mg"), QString::fromUtf8(mg)}};
}

ZoneTariff tariff(I18nText category, I18nText title, const char* price, I18nText description,
                  bool popular) {
    return ZoneTariff{
        QString(), std::move(category),    QString(), std::move(title), QString::fromUtf8(price),
        QString(), std::move(description), popular};
}

// Reads the fields of zone.json; the first problem found is kept in error and makes
// the whole document count as malformed.
struct JsonReader {
    QString error;

    void fail(const QString& message) {
        if (error.isEmpty())
            error = message;
    }

    // A number stands for its digits (an eight-digit password, a port) only when it is a
    // whole count that a JSON number holds exactly; anything else is not a text.
    QString text(const QJsonValue& value, const QString& key, double largest = kExactLimit) {
        if (value.isString())
            return value.toString();
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number >= 0 && number <= largest && number == std::floor(number))
                return QString::number(value.toInteger(qint64(number)));
            fail(key + QStringLiteral(" is not a whole number in range"));
            return QString();
        }
        fail(key + QStringLiteral(" is not a text"));
        return QString();
    }

    // A number that is no port is kept as written, like a text that is no port: the zone
    // then uses the standard port and says so, and the rest of the file still counts.
    void setPort(const QJsonObject& object, const char* name, QString& target) {
        const QString key = QString::fromLatin1(name);
        if (!object.contains(key))
            return;
        const QJsonValue value = object.value(key);
        if (value.isDouble()) {
            const double number = value.toDouble();
            target = number == std::floor(number) && std::abs(number) <= kExactLimit
                         ? QString::number(qint64(number))
                         : QString::number(number);
            return;
        }
        target = text(value, key);
    }

    // 2^53: past it a JSON number no longer holds every whole number.
    static constexpr double kExactLimit = 9007199254740992.0;

    // Languages keep the zone's usual order (fr, en, mg) whatever order the file uses,
    // because a JSON object carries no order; other codes follow in name order.
    I18nText i18n(const QJsonValue& value, const QString& key) {
        const QJsonObject object = objectAt(value, key);
        I18nText result;
        const QStringList preferred{QStringLiteral("fr"), QStringLiteral("en"),
                                    QStringLiteral("mg")};
        for (const QString& code : preferred)
            if (object.contains(code))
                result.append({code, text(object.value(code), key + QLatin1Char('.') + code)});
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!preferred.contains(it.key()))
                result.append({it.key(), text(it.value(), key + QLatin1Char('.') + it.key())});
        return result;
    }

    // Sets target from object[name] when the key is there; path names it in error texts.
    void setText(const QJsonObject& object, const char* name, const QString& path,
                 QString& target) {
        const QString key = QString::fromLatin1(name);
        if (object.contains(key))
            target = text(object.value(key), path + key);
    }

    void setI18n(const QJsonObject& object, const char* name, const QString& path,
                 I18nText& target) {
        const QString key = QString::fromLatin1(name);
        if (object.contains(key))
            target = i18n(object.value(key), path + key);
    }

    QJsonObject objectAt(const QJsonValue& value, const QString& key) {
        if (!value.isObject())
            fail(key + QStringLiteral(" is not an object"));
        return value.toObject();
    }

    QJsonArray arrayAt(const QJsonValue& value, const QString& key) {
        if (!value.isArray())
            fail(key + QStringLiteral(" is not an array"));
        return value.toArray();
    }

    SavedNetwork network(const QJsonValue& value, const QString& key) {
        const QJsonObject object = objectAt(value, key);
        SavedNetwork network;
        network.ssid = text(object.value(QStringLiteral("ssid")), key + QStringLiteral(".ssid"));
        if (object.contains(QStringLiteral("password")))
            network.password =
                text(object.value(QStringLiteral("password")), key + QStringLiteral(".password"));
        return network;
    }

    ZoneTariff tariff(const QJsonValue& value, const QString& key) {
        const QJsonObject object = objectAt(value, key);
        ZoneTariff t;
        const QString path = key + QLatin1Char('.');
        setText(object, "category", path, t.category);
        setI18n(object, "categoryI18n", path, t.categoryI18n);
        setText(object, "title", path, t.title);
        setI18n(object, "titleI18n", path, t.titleI18n);
        setText(object, "price", path, t.price);
        setText(object, "description", path, t.description);
        setI18n(object, "descriptionI18n", path, t.descriptionI18n);
        if (object.contains(QStringLiteral("popular"))) {
            const QJsonValue popular = object.value(QStringLiteral("popular"));
            if (!popular.isBool())
                fail(key + QStringLiteral(".popular is not a boolean"));
            t.popular = popular.toBool();
        }
        return t;
    }
};
} // namespace

std::optional<quint16> ZoneConfig::apiPortNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 8728;
    // Digits only: toInt alone would take a sign, and six digits already pass the range.
    if (trimmed.size() > 5 || !std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    const int port = trimmed.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

ZoneConfig ZoneConfig::shipped() {
    ZoneConfig zone;
    zone.id = QStringLiteral("zone_0305550199");
    zone.name = QStringLiteral("Vorla WifiZone");
    zone.ssid = QStringLiteral("Vorla-WifiZone-0305550199");
    zone.gatewayIp = QStringLiteral("192.168.88.1");
    zone.networks = {{QStringLiteral("Vorla-WifiZone5G-0305550199"), QString()},
                     {QStringLiteral("Vorla-WifiZone-0305550199"), QString()},
                     {QStringLiteral("Vorla-WifiZone-0305550199-Partage"), QString()},
                     {QStringLiteral("Vorla-WifiZone-0305550199-3"), QString()}};
    const I18nText hourly = i18n("À l'heure", "Hourly", "Isan-ora");
    const I18nText subscription = i18n("Abonnement", "Subscription", "Famandrihana");
    zone.tariffs = {
        tariff(hourly, i18n("1 heure", "1 hour", "1 ora"), "500 Ar",
               i18n("Accès illimité", "Unlimited access", "Fampiasana tsy misy fetra"), false),
        tariff(hourly, i18n("3 heures", "3 hours", "3 ora"), "1 300 Ar",
               i18n("Accès illimité", "Unlimited access", "Fampiasana tsy misy fetra"), false),
        tariff(subscription, i18n("Journalier", "Daily", "Androana"), "4 000 Ar",
               i18n("24 heures", "24 hours", "24 ora"), false),
        tariff(subscription, i18n("Hebdomadaire", "Weekly", "Herinandro"), "20 000 Ar",
               i18n("7 jours", "7 days", "7 andro"), true),
        tariff(subscription, i18n("Mensuel", "Monthly", "Volana"), "30 000 Ar",
               i18n("30 jours - 1 appareil", "30 days - 1 device", "30 andro - fitaovana 1"),
               false),
        tariff(subscription, i18n("Mensuel", "Monthly", "Volana"), "50 000 Ar",
               i18n("30 jours - 2 Appareils", "30 days - 2 devices", "30 andro - fitaovana 2"),
               false),
    };
    zone.purchaseUrl = QStringLiteral(VORLA_PURCHASE_URL);
    zone.apiUser = QStringLiteral("vorla_wifi");
    zone.apiPassword = QString();
    zone.apiPort = QStringLiteral("8728");
    return zone;
}

std::optional<ZoneConfig> ZoneConfig::fromJson(const QByteArray& json, const ZoneConfig& base,
                                               QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString()
                         : QStringLiteral("the document is not an object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    ZoneConfig zone = base;
    JsonReader reader;
    reader.setText(object, "id", QString(), zone.id);
    reader.setText(object, "name", QString(), zone.name);
    reader.setText(object, "ssid", QString(), zone.ssid);
    reader.setText(object, "gatewayIp", QString(), zone.gatewayIp);
    reader.setText(object, "purchaseUrl", QString(), zone.purchaseUrl);
    reader.setText(object, "apiUser", QString(), zone.apiUser);
    reader.setText(object, "apiPassword", QString(), zone.apiPassword);
    reader.setPort(object, "apiPort", zone.apiPort);
    if (object.contains(QStringLiteral("networks"))) {
        zone.networks.clear();
        const QJsonArray networks =
            reader.arrayAt(object.value(QStringLiteral("networks")), QStringLiteral("networks"));
        for (qsizetype i = 0; i < networks.size(); ++i)
            zone.networks.append(
                reader.network(networks.at(i), QStringLiteral("networks[%1]").arg(i)));
    }
    if (object.contains(QStringLiteral("tariffs"))) {
        zone.tariffs.clear();
        const QJsonArray tariffs =
            reader.arrayAt(object.value(QStringLiteral("tariffs")), QStringLiteral("tariffs"));
        for (qsizetype i = 0; i < tariffs.size(); ++i)
            zone.tariffs.append(reader.tariff(tariffs.at(i), QStringLiteral("tariffs[%1]").arg(i)));
    }
    if (!reader.error.isEmpty()) {
        if (error)
            *error = reader.error;
        return std::nullopt;
    }
    return zone;
}

ZoneConfig ZoneConfig::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return shipped();
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings).noquote()
            << "ZoneConfig.load error: " + path + ": " + file.errorString();
        return shipped();
    }
    // A zone file is a few KiB; a huge one is no zone file, and is not read whole.
    const QByteArray json = file.read(kMaxFileBytes + 1);
    if (json.size() > kMaxFileBytes) {
        qCWarning(lcSettings).noquote() << "ZoneConfig.load error: " + path + ": larger than " +
                                               QString::number(kMaxFileBytes) + " bytes";
        return shipped();
    }
    QString error;
    if (auto zone = fromJson(json, shipped(), &error))
        return *zone;
    qCWarning(lcSettings).noquote() << "ZoneConfig.load error: " + path + ": " + error;
    return shipped();
}

QStringList ZoneConfig::installationFiles() {
    QStringList files{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zone.json"))};
#ifndef Q_OS_WIN
    // A packaged program lives in a system folder that holds programs only: its zone file is
    // system configuration, which the package manager leaves alone on upgrades.
    files.append(QStringLiteral(VORLA_ZONE_SYSTEM_FILE));
#endif
    return files;
}

const ZoneConfig& ZoneConfig::instance() {
    static const ZoneConfig zone = [] {
        const QStringList files = installationFiles();
        const auto found = std::find_if(files.begin(), files.end(),
                                        [](const QString& file) { return QFile::exists(file); });
        return found == files.end() ? shipped() : load(*found);
    }();
    return zone;
}
