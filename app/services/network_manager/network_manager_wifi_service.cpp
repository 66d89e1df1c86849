#include "services/network_manager/network_manager_wifi_service.h"

#include "core/utils/log.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QElapsedTimer>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kWifiType = QStringLiteral("802-11-wireless");
const QString kWifiSecurity = QStringLiteral("802-11-wireless-security");

// NetworkManager's numbers (NMDeviceType, NMDeviceState, NMActiveConnectionState,
// NMDeviceStateReason).
constexpr uint kDeviceTypeWifi = 2;
constexpr uint kDeviceUnavailable = 20;
constexpr uint kDeviceNeedAuth = 60;
constexpr uint kActivated = 2;
constexpr uint kDeactivated = 4;
constexpr uint kReasonNoSecrets = 7;
constexpr uint kReasonSupplicantDisconnect = 8;

// Refusals of polkit or of the bus's own policy.
bool isPermissionDenied(const DBusReply& reply) {
    return reply.errorName.endsWith(QLatin1String(".PermissionDenied")) ||
           reply.errorName == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
           reply.errorName ==
               QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
}

QString userName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

QVariant path(const QString& value) {
    return QVariant::fromValue(QDBusObjectPath(value));
}

std::chrono::milliseconds elapsedOf(const QElapsedTimer& timer) {
    return std::chrono::milliseconds(timer.elapsed());
}

std::chrono::milliseconds nextWait(Duration poll, Duration limit, const QElapsedTimer& timer) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(limit) - elapsedOf(timer);
    return std::clamp(left, std::chrono::milliseconds(1),
                      std::chrono::duration_cast<std::chrono::milliseconds>(poll));
}

QVariantMap propertyMap(const QVariant& value) {
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value.toMap();
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
}

} // namespace

class NetworkManagerWifiService::Worker {
public:
    Duration connectTimeout;
    Duration callTimeout;
    Duration scanTimeout;
    Duration pollInterval;
    QDBusConnection _bus;
    std::shared_ptr<const quint64> _cancelGeneration;
    std::function<void(bool)> onJoining;

    QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork> networks);
    QCoro::Task<std::optional<QString>> currentSsid();

private:
    QCoro::Task<std::optional<QString>> _wifiDevice();
    QCoro::Task<std::optional<QString>> _ssidOnDevice(QString device);
    QCoro::Task<bool> _wirelessEnabled();
    QCoro::Task<> _scan(QString device, quint64 attempt);
    QCoro::Task<QList<AccessPoint>> _accessPoints(QString device);
    QCoro::Task<std::optional<QString>> _savedConnection(QByteArray ssid);
    QCoro::Task<Outcome> _join(QList<SavedNetwork> networks, SavedNetwork network, QString device,
                               AccessPoint accessPoint, quint64 attempt);
    QCoro::Task<Outcome> _waitActivated(QString active, QString device, bool open, quint64 attempt);
    bool _cancelled(quint64 attempt) const { return attempt != *_cancelGeneration; }
    static bool _matches(const QList<SavedNetwork>& networks, const QString& ssid);
    static DBusSettings _newConnection(const SavedNetwork& network, const QByteArray& ssid);
};

NetworkManagerWifiService::NetworkManagerWifiService(Duration connectTimeout, QDBusConnection bus)
    : connectTimeout(connectTimeout), _bus(std::move(bus)) {}

NetworkManagerWifiService::~NetworkManagerWifiService() {
    cancel();
}

std::shared_ptr<NetworkManagerWifiService::Worker> NetworkManagerWifiService::_worker() const {
    return std::make_shared<Worker>(Worker{connectTimeout, callTimeout, scanTimeout, pollInterval,
                                           _bus, _cancelGeneration, onJoining});
}

QCoro::Task<bool> NetworkManagerWifiService::isPresent(QDBusConnection bus, Duration timeout) {
    if (!bus.isConnected())
        co_return false;
    const QList<QVariant> name{kService};
    const DBusReply reply = co_await dbusCall(
        bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), name, timeout);
    co_return reply.ok() && reply.first().toBool();
}

bool NetworkManagerWifiService::Worker::_matches(const QList<SavedNetwork>& networks,
                                                 const QString& ssid) {
    const QString wanted = ssid.trimmed().toLower();
    return std::any_of(networks.cbegin(), networks.cend(), [&wanted](const SavedNetwork& network) {
        return network.ssid.trimmed().toLower() == wanted;
    });
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiService::Worker::_wifiDevice() {
    const DBusReply devices = co_await dbusCall(_bus, kService, kManagerPath, kManager,
                                                QStringLiteral("GetDevices"), {}, callTimeout);
    if (!devices.ok()) {
        qCWarning(lcWifi).noquote() << "NetworkManagerWifi.devices error: " + devices.errorText();
        co_return std::nullopt;
    }
    // The first Wi-Fi device that can be used; a radio that is switched off or not managed
    // only when there is no other.
    std::optional<QString> fallback;
    for (const QString& device : dbusObjectPaths(devices.first())) {
        const DBusReply type = co_await dbusProperty(_bus, kService, device, kDevice,
                                                     QStringLiteral("DeviceType"), callTimeout);
        if (!type.ok() || type.first().toUInt() != kDeviceTypeWifi)
            continue;
        const DBusReply state = co_await dbusProperty(_bus, kService, device, kDevice,
                                                      QStringLiteral("State"), callTimeout);
        if (state.ok() && state.first().toUInt() > kDeviceUnavailable)
            co_return device;
        if (!fallback)
            fallback = device;
    }
    if (!fallback)
        qCWarning(lcWifi).noquote() << "NetworkManagerWifi.devices error: no Wi-Fi device";
    co_return fallback;
}

QCoro::Task<std::optional<QString>>
NetworkManagerWifiService::Worker::_ssidOnDevice(QString device) {
    const DBusReply accessPoint = co_await dbusProperty(
        _bus, kService, device, kWireless, QStringLiteral("ActiveAccessPoint"), callTimeout);
    const QString pointPath = accessPoint.ok() ? dbusObjectPath(accessPoint.first()) : QString();
    if (pointPath.isEmpty() || pointPath == QLatin1String("/"))
        co_return std::nullopt;
    const DBusReply ssid = co_await dbusProperty(_bus, kService, pointPath, kAccessPoint,
                                                 QStringLiteral("Ssid"), callTimeout);
    if (!ssid.ok() || ssid.first().toByteArray().isEmpty())
        co_return std::nullopt;
    co_return QString::fromUtf8(ssid.first().toByteArray());
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiService::Worker::currentSsid() {
    const std::optional<QString> device = co_await _wifiDevice();
    if (!device)
        co_return std::nullopt;
    co_return co_await _ssidOnDevice(*device);
}

QCoro::Task<bool> NetworkManagerWifiService::Worker::_wirelessEnabled() {
    const DBusReply enabled = co_await dbusProperty(_bus, kService, kManagerPath, kManager,
                                                    QStringLiteral("WirelessEnabled"), callTimeout);
    // Unknown counts as enabled: the activation then says what is wrong.
    co_return !enabled.ok() || enabled.first().toBool();
}

QCoro::Task<> NetworkManagerWifiService::Worker::_scan(QString device, quint64 attempt) {
    const QString lastScan = QStringLiteral("LastScan");
    const DBusReply before =
        co_await dbusProperty(_bus, kService, device, kWireless, lastScan, callTimeout);
    DBusChangeWatch watch(_bus, kService, QStringList{device});
    const QList<QVariant> noOptions{QVariant::fromValue(QVariantMap())};
    const DBusReply request = co_await dbusCall(
        _bus, kService, device, kWireless, QStringLiteral("RequestScan"), noOptions, callTimeout);
    if (!request.ok()) {
        // Refused while a scan runs, too soon after the last one, or by policy: the list
        // that NetworkManager already has is used.
        qCWarning(lcWifi).noquote() << "NetworkManagerWifi.scan error: " + request.errorText();
        co_return;
    }
    // Versions that do not say when a scan ended are not waited for.
    if (!before.ok())
        co_return;

    QElapsedTimer waited;
    waited.start();
    while (true) {
        const DBusReply now =
            co_await dbusProperty(_bus, kService, device, kWireless, lastScan, callTimeout);
        if (!now.ok() || now.first().toLongLong() != before.first().toLongLong() ||
            _cancelled(attempt))
            co_return;
        if (elapsedOf(waited) >= scanTimeout)
            break;
        co_await watch.next(nextWait(pollInterval, scanTimeout, waited));
    }
    qCWarning(lcWifi).noquote() << "NetworkManagerWifi.scan error: no result within the limit";
}

QCoro::Task<QList<NetworkManagerWifiService::AccessPoint>>
NetworkManagerWifiService::Worker::_accessPoints(QString device) {
    QList<AccessPoint> result;
    const DBusReply list = co_await dbusCall(_bus, kService, device, kWireless,
                                             QStringLiteral("GetAccessPoints"), {}, callTimeout);
    if (!list.ok()) {
        qCWarning(lcWifi).noquote() << "NetworkManagerWifi.accessPoints error: " + list.errorText();
        co_return result;
    }
    const QList<QVariant> interface { kAccessPoint };
    for (const QString& pointPath : dbusObjectPaths(list.first())) {
        const DBusReply all = co_await dbusCall(_bus, kService, pointPath, kProperties,
                                                QStringLiteral("GetAll"), interface, callTimeout);
        if (!all.ok())
            continue; // gone since the list was read
        const QVariantMap properties = propertyMap(all.first());
        result.append(AccessPoint{pointPath, properties.value(QStringLiteral("Ssid")).toByteArray(),
                                  properties.value(QStringLiteral("Strength")).toInt()});
    }
    co_return result;
}

QCoro::Task<std::optional<QString>>
NetworkManagerWifiService::Worker::_savedConnection(QByteArray ssid) {
    const DBusReply list = co_await dbusCall(_bus, kService, kSettingsPath, kSettings,
                                             QStringLiteral("ListConnections"), {}, callTimeout);
    if (!list.ok()) {
        qCWarning(lcWifi).noquote() << "NetworkManagerWifi.connections error: " + list.errorText();
        co_return std::nullopt;
    }
    for (const QString& connection : dbusObjectPaths(list.first())) {
        const DBusReply reply = co_await dbusCall(_bus, kService, connection, kConnection,
                                                  QStringLiteral("GetSettings"), {}, callTimeout);
        if (!reply.ok())
            continue; // another user's connection, or gone since the list was read
        const DBusSettings settings = dbusSettings(reply.first());
        const QVariantMap wifi = settings.value(kWifiType);
        if (settings.value(QStringLiteral("connection")).value(QStringLiteral("type")).toString() ==
                kWifiType &&
            wifi.value(QStringLiteral("ssid")).toByteArray() == ssid &&
            wifi.value(QStringLiteral("mode")).toString() != QLatin1String("ap"))
            co_return connection;
    }
    co_return std::nullopt;
}

DBusSettings NetworkManagerWifiService::Worker::_newConnection(const SavedNetwork& network,
                                                               const QByteArray& ssid) {
    QVariantMap connection{
        {QStringLiteral("type"), kWifiType},
        {QStringLiteral("id"), QString::fromUtf8(ssid)},
    };
    // The user's own connection: other accounts on this computer neither see nor use it,
    // and polkit asks for less than for a connection of the whole system.
    const QString user = userName();
    if (!user.isEmpty())
        connection.insert(QStringLiteral("permissions"),
                          QStringList{QStringLiteral("user:") + user + QLatin1Char(':')});

    DBusSettings settings{
        {QStringLiteral("connection"), connection},
        {kWifiType,
         {{QStringLiteral("ssid"), ssid},
          {QStringLiteral("mode"), QStringLiteral("infrastructure")}}},
    };
    if (!network.isOpen()) {
        // The passphrase is kept by NetworkManager (flags 0) in its connection file, which
        // only root can read, and handed out to the users the connection names. It is not
        // left to a secret agent: without one (a desktop without a keyring, this program
        // itself) a later reconnection would have no passphrase.
        settings.insert(kWifiSecurity, {{QStringLiteral("key-mgmt"), QStringLiteral("wpa-psk")},
                                        {QStringLiteral("psk"), network.password},
                                        {QStringLiteral("psk-flags"), 0u}});
    }
    return settings;
}

QCoro::Task<NetworkManagerWifiService::Outcome>
NetworkManagerWifiService::Worker::_join(QList<SavedNetwork> networks, SavedNetwork network,
                                         QString device, AccessPoint accessPoint, quint64 attempt) {
    // Another zone network may have come up meanwhile (NetworkManager connects by itself).
    const std::optional<QString> before = co_await _ssidOnDevice(device);
    if (before && _matches(networks, *before))
        co_return Outcome::Joined;

    const QString ssid = QString::fromUtf8(accessPoint.ssid);
    const std::optional<QString> saved = co_await _savedConnection(accessPoint.ssid);
    if (_cancelled(attempt))
        co_return Outcome::Cancelled;
    DBusReply reply;
    QString active;
    if (saved) {
        const QList<QVariant> arguments{path(*saved), path(device), path(accessPoint.path)};
        reply = co_await dbusCall(_bus, kService, kManagerPath, kManager,
                                  QStringLiteral("ActivateConnection"), arguments, callTimeout);
        active = reply.ok() ? dbusObjectPath(reply.first()) : QString();
    } else {
        const QList<QVariant> arguments{
            QVariant::fromValue(_newConnection(network, accessPoint.ssid)), path(device),
            path(accessPoint.path)};
        reply =
            co_await dbusCall(_bus, kService, kManagerPath, kManager,
                              QStringLiteral("AddAndActivateConnection"), arguments, callTimeout);
        active = reply.ok() && reply.arguments.size() > 1 ? dbusObjectPath(reply.arguments.at(1))
                                                          : QString();
    }
    if (!reply.ok() || active.isEmpty()) {
        qCWarning(lcWifi).noquote()
            << "NetworkManagerWifi.activate " + ssid + " error: " + reply.errorText();
        co_return isPermissionDenied(reply) ? Outcome::PermissionDenied : Outcome::Failed;
    }
    const Outcome outcome = co_await _waitActivated(active, device, network.isOpen(), attempt);
    if (outcome == Outcome::Joined || outcome == Outcome::Cancelled)
        co_return outcome;
    // It may still have been another zone network that came up.
    const std::optional<QString> after = co_await _ssidOnDevice(device);
    if (after && _matches(networks, *after))
        co_return Outcome::Joined;
    co_return outcome;
}

QCoro::Task<NetworkManagerWifiService::Outcome>
NetworkManagerWifiService::Worker::_waitActivated(QString active, QString device, bool open,
                                                  quint64 attempt) {
    DBusChangeWatch watch(_bus, kService, QStringList{active, device});
    QElapsedTimer waited;
    waited.start();
    bool ended = false;
    while (true) {
        const DBusReply state = co_await dbusProperty(_bus, kService, active, kActive,
                                                      QStringLiteral("State"), callTimeout);
        // NetworkManager removes an activation soon after it ended.
        const uint value = state.ok() ? state.first().toUInt() : kDeactivated;
        if (value == kActivated)
            co_return Outcome::Joined;
        if (value == kDeactivated) {
            ended = true;
            break;
        }
        if (_cancelled(attempt)) {
            // The user gave up on this network: it must not come up behind their back.
            const QList<QVariant> arguments{path(active)};
            const DBusReply stop =
                co_await dbusCall(_bus, kService, kManagerPath, kManager,
                                  QStringLiteral("DeactivateConnection"), arguments, callTimeout);
            if (!stop.ok())
                qCWarning(lcWifi).noquote()
                    << "NetworkManagerWifi.cancel error: " + stop.errorText();
            co_return Outcome::Cancelled;
        }
        if (elapsedOf(waited) >= connectTimeout)
            break;
        co_await watch.next(nextWait(pollInterval, connectTimeout, waited));
    }
    // A refused passphrase: NetworkManager asks for another one (and waits for it), or gave
    // up for want of one.
    const DBusReply deviceState = co_await dbusProperty(_bus, kService, device, kDevice,
                                                        QStringLiteral("State"), callTimeout);
    const DBusReply reason = co_await dbusProperty(_bus, kService, device, kDevice,
                                                   QStringLiteral("StateReason"), callTimeout);
    const uint state = deviceState.ok() ? deviceState.first().toUInt() : 0;
    const uint why = reason.ok() ? dbusUintPair(reason.first()).second : 0;
    const QString how =
        ended ? QStringLiteral(" ended") : QStringLiteral(" not activated within the limit");
    qCWarning(lcWifi).noquote()
        << "NetworkManagerWifi.activate error: " + active + how +
               QStringLiteral(" (device state %1, reason %2)").arg(state).arg(why);
    if (open)
        co_return Outcome::Failed;
    if (state == kDeviceNeedAuth ||
        (ended && (why == kReasonNoSecrets || why == kReasonSupplicantDisconnect)))
        co_return Outcome::WrongPassphrase;
    co_return Outcome::Failed;
}

QCoro::Task<std::optional<QString>>
NetworkManagerWifiService::Worker::ensureConnected(QList<SavedNetwork> networks) {
    if (networks.isEmpty())
        co_return std::nullopt;
    const quint64 attempt = *_cancelGeneration;

    const std::optional<QString> device = co_await _wifiDevice();
    if (!device)
        co_return std::nullopt;
    const std::optional<QString> current = co_await _ssidOnDevice(*device);
    if (current && _matches(networks, *current))
        co_return std::nullopt;
    if (!co_await _wirelessEnabled())
        co_return QString(WifiResult::disabled);

    co_await _scan(*device, attempt);
    if (_cancelled(attempt))
        co_return QString(WifiResult::cancelled);
    const QList<AccessPoint> inRange = co_await _accessPoints(*device);

    bool anyInRange = false;
    bool passphraseRefused = false;
    std::optional<JoiningReport> joining;
    for (const SavedNetwork& network : networks) {
        if (_cancelled(attempt))
            co_return QString(WifiResult::cancelled);
        const QString ssid = network.ssid.trimmed();
        if (ssid.isEmpty())
            continue;
        // The strongest access point of the network; none means it is not in range.
        std::optional<AccessPoint> best;
        for (const AccessPoint& point : inRange) {
            if (!_matches(QList<SavedNetwork>{network}, QString::fromUtf8(point.ssid)))
                continue;
            if (!best || point.strength > best->strength)
                best = point;
        }
        if (!best)
            continue;
        anyInRange = true;
        if (!joining)
            joining.emplace(onJoining);
        switch (co_await _join(networks, network, *device, *best, attempt)) {
        case Outcome::Joined:
            co_return std::nullopt;
        case Outcome::Cancelled:
            co_return QString(WifiResult::cancelled);
        case Outcome::PermissionDenied:
            co_return QString(WifiResult::permissionDenied);
        case Outcome::WrongPassphrase:
            passphraseRefused = true;
            break;
        case Outcome::Failed:
            break;
        }
    }
    if (!anyInRange)
        co_return QString(WifiResult::notInRange);
    co_return QString(passphraseRefused ? WifiResult::wrongPassphrase : WifiResult::connectFailed);
}

QCoro::Task<> NetworkManagerWifiService::revalidate(QList<SavedNetwork> networks) {
    co_await ensureConnected(std::move(networks));
}

void NetworkManagerWifiService::cancel() {
    ++*_cancelGeneration;
}

QCoro::Task<std::optional<QString>>
NetworkManagerWifiService::ensureConnected(QList<SavedNetwork> networks) {
    // Named: GCC 12 copies a temporary argument of a coroutine without its move.
    std::shared_ptr<Worker> worker = _worker();
    return _ensureConnected(std::move(worker), std::move(networks));
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiService::currentSsid() {
    std::shared_ptr<Worker> worker = _worker();
    return _currentSsid(std::move(worker));
}

QCoro::Task<std::optional<QString>>
NetworkManagerWifiService::_ensureConnected(std::shared_ptr<Worker> worker,
                                            QList<SavedNetwork> networks) {
    co_return co_await worker->ensureConnected(std::move(networks));
}

QCoro::Task<std::optional<QString>>
NetworkManagerWifiService::_currentSsid(std::shared_ptr<Worker> worker) {
    co_return co_await worker->currentSsid();
}
