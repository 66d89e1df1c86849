#include "services/windows_wifi_service.h"

#include "core/utils/log.h"
#include "core/utils/signal_wait.h"
#include "services/windows_netsh_parser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// Set before the first registry command of the run and never cleared, so that
// overlapping attempts switch probing off only once.
bool g_captivePortalDetectionDisabled = false;

const QString kAddress = QStringLiteral("address");
const QString kDnsServers = QStringLiteral("dnsservers");
const QString kRegistryInternet =
    QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Services\\NlaSvc\\Parameters\\Internet");
const QString kRegistryIndicator = QStringLiteral(
    "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\NetworkConnectivityStatusIndicator");

QString quotedName(const QString& value) {
    return QStringLiteral("name=\"") + value + QLatin1Char('"');
}

// The command lines, as program arguments; no shell ever sees them.
QList<QStringList> registryCommands() {
    const auto add = [](const QString& key, const QString& value, const QString& data) {
        return QStringList{QStringLiteral("add"), key,
                           QStringLiteral("/v"),  value,
                           QStringLiteral("/t"),  QStringLiteral("REG_DWORD"),
                           QStringLiteral("/d"),  data,
                           QStringLiteral("/f")};
    };
    return {
        add(kRegistryInternet, QStringLiteral("EnableActiveProbing"), QStringLiteral("0")),
        add(kRegistryIndicator, QStringLiteral("NoActiveProbe"), QStringLiteral("1")),
        add(kRegistryIndicator, QStringLiteral("DisablePassivePolling"), QStringLiteral("1")),
    };
}

QStringList showInterfacesCommand() {
    return {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("interfaces")};
}

QStringList showNetworksCommand() {
    return {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("networks")};
}

void logLocationDenied(const QString& command) {
    qCWarning(lcWifi).noquote() << "WindowsWifi.netsh wlan " + command +
                                       " error: refused, Windows' location permission is missing "
                                       "(Settings > Privacy & security > Location)";
}

QStringList showProfileCommand(const QString& ssid) {
    return {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("profile"),
            quotedName(ssid)};
}

QStringList addProfileCommand(const QString& path) {
    return {QStringLiteral("wlan"), QStringLiteral("add"), QStringLiteral("profile"),
            QStringLiteral("filename=\"") + path + QLatin1Char('"'),
            QStringLiteral("user=current")};
}

QStringList connectCommand(const QString& ssid) {
    return {QStringLiteral("wlan"), QStringLiteral("connect"), quotedName(ssid)};
}

QStringList showConfigCommand(const QString& interfaceName) {
    return {QStringLiteral("interface"), QStringLiteral("ip"), QStringLiteral("show"),
            QStringLiteral("config"), quotedName(interfaceName)};
}

QStringList setFromDhcpCommand(const QString& what, const QString& interfaceName) {
    return {QStringLiteral("interface"), QStringLiteral("ip"),         QStringLiteral("set"), what,
            quotedName(interfaceName),   QStringLiteral("source=dhcp")};
}

} // namespace

class WindowsWifiService::Worker {
public:
    Duration connectTimeout;
    Duration processTimeout;
    Duration pollInterval;
    QString netshProgram;
    QString regProgram;
    std::shared_ptr<ProcessRunner> _runner;
    std::shared_ptr<const quint64> _cancelGeneration;
    std::function<void(bool)> onJoining;

    QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork> networks);
    QCoro::Task<std::optional<QString>> currentSsid();

private:
    QCoro::Task<std::optional<ProcessResult>> _netsh(QStringList arguments);
    QCoro::Task<std::optional<QString>> _joinZoneNetwork(QList<SavedNetwork> networks,
                                                         quint64 attempt);
    QCoro::Task<> _disableCaptivePortalDetection();
    static bool _matches(const QList<SavedNetwork>& networks, const QString& ssid);
    QCoro::Task<bool> _profileExists(QString ssid);
    QCoro::Task<bool> _addProfile(SavedNetwork network);
    static void _xml(QXmlStreamWriter& xml, const QString& text);
    // The WLAN profile as UTF-8; empty when a text in it cannot be written as XML.
    static QByteArray _profileDocument(const SavedNetwork& network);
    // True when the computer ended up on a zone network.
    QCoro::Task<bool> _connect(QList<SavedNetwork> networks, QString ssid, quint64 attempt);
    bool _cancelled(quint64 attempt) const { return attempt != *_cancelGeneration; }
    QCoro::Task<> _ensureDhcp(std::optional<QString> interfaceName);
};

WindowsWifiService::WindowsWifiService(Duration connectTimeout,
                                       std::shared_ptr<ProcessRunner> runner)
    : connectTimeout(connectTimeout),
      _runner(runner ? std::move(runner) : std::make_shared<SystemProcessRunner>()) {}

WindowsWifiService::~WindowsWifiService() {
    cancel();
}

std::shared_ptr<WindowsWifiService::Worker> WindowsWifiService::_worker() const {
    return std::make_shared<Worker>(Worker{connectTimeout, processTimeout, pollInterval,
                                           netshProgram, regProgram, _runner, _cancelGeneration,
                                           onJoining});
}

QString WindowsWifiService::systemProgram(const QString& name) {
#ifdef Q_OS_WIN
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    const QString systemFolder =
        length > 0 && length < MAX_PATH
            ? QString::fromWCharArray(folder, int(length))
            : qEnvironmentVariable("SystemRoot", QStringLiteral("C:\\Windows")) +
                  QStringLiteral("\\System32");
    return systemFolder + QLatin1Char('\\') + name + QStringLiteral(".exe");
#else
    return name;
#endif
}

void WindowsWifiService::resetCaptivePortalDetectionForTests() {
    g_captivePortalDetectionDisabled = false;
}

QCoro::Task<std::optional<ProcessResult>>
WindowsWifiService::Worker::_netsh(QStringList arguments) {
    ProcessRun run = co_await _runner->run(netshProgram, arguments, processTimeout);
    if (!run.result) {
        qCWarning(lcWifi).noquote()
            << "WindowsWifi.netsh " + arguments.join(QLatin1Char(' ')) + " error: " + run.error;
        co_return std::nullopt;
    }
    co_return run.result;
}

QCoro::Task<> WindowsWifiService::Worker::_disableCaptivePortalDetection() {
    if (g_captivePortalDetectionDisabled)
        co_return;
    g_captivePortalDetectionDisabled = true;

    for (const QStringList& arguments : registryCommands()) {
        // Without administrator rights reg answers "access denied"; that is not looked at.
        const ProcessRun run = co_await _runner->run(regProgram, arguments, processTimeout);
        if (!run.result)
            qCWarning(lcWifi).noquote()
                << "WindowsWifi: reg " + arguments.at(3) + " error: " + run.error;
    }
}

QCoro::Task<std::optional<QString>> WindowsWifiService::Worker::currentSsid() {
    const std::optional<ProcessResult> result = co_await _netsh(showInterfacesCommand());
    if (!result || result->exitCode != 0)
        co_return std::nullopt;
    co_return parseNetshSsid(result->standardOutput);
}

bool WindowsWifiService::Worker::_matches(const QList<SavedNetwork>& networks,
                                          const QString& ssid) {
    const QString wanted = ssid.trimmed().toLower();
    return std::any_of(networks.cbegin(), networks.cend(), [&wanted](const SavedNetwork& network) {
        return network.ssid.trimmed().toLower() == wanted;
    });
}

QCoro::Task<bool> WindowsWifiService::Worker::_profileExists(QString ssid) {
    const std::optional<ProcessResult> result = co_await _netsh(showProfileCommand(ssid));
    co_return result && result->exitCode == 0;
}

void WindowsWifiService::Worker::_xml(QXmlStreamWriter& xml, const QString& text) {
    // The writer escapes the other markup characters; the apostrophe goes as an entity
    // too, as netsh has always been given it.
    const QStringList parts = text.split(QLatin1Char('\''));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("apos"));
        xml.writeCharacters(parts.at(i));
    }
}

QByteArray WindowsWifiService::Worker::_profileDocument(const SavedNetwork& network) {
    QByteArray document;
    QXmlStreamWriter xml(&document);
    // The layout is written by hand, not by the writer's auto-formatting: netsh has always
    // been given the security block starting on the line of <security>.
    const auto newLine = [&xml](int indent) {
        xml.writeCharacters(QLatin1Char('\n') + QString(indent, QLatin1Char(' ')));
    };
    const auto start = [&](int indent, const QString& name) {
        newLine(indent);
        xml.writeStartElement(name);
    };
    const auto end = [&](int indent) {
        newLine(indent);
        xml.writeEndElement();
    };
    const auto element = [&](int indent, const QString& name, const QString& text) {
        start(indent, name);
        _xml(xml, text);
        xml.writeEndElement();
    };
    const QString ssid = network.ssid.trimmed();

    xml.writeStartDocument();
    newLine(0);
    xml.writeDefaultNamespace(
        QStringLiteral("http://www.microsoft.com/networking/WLAN/profile/v1"));
    xml.writeStartElement(QStringLiteral("WLANProfile"));
    element(2, QStringLiteral("name"), ssid);
    start(2, QStringLiteral("SSIDConfig"));
    start(4, QStringLiteral("SSID"));
    xml.writeStartElement(QStringLiteral("name"));
    _xml(xml, ssid);
    xml.writeEndElement();
    xml.writeEndElement();
    element(4, QStringLiteral("nonBroadcast"), QStringLiteral("false"));
    end(2);
    element(2, QStringLiteral("connectionType"), QStringLiteral("ESS"));
    element(2, QStringLiteral("connectionMode"), QStringLiteral("auto"));
    start(2, QStringLiteral("MSM"));
    start(4, QStringLiteral("security"));
    xml.writeCharacters(QString(6, QLatin1Char(' ')));
    xml.writeStartElement(QStringLiteral("authEncryption"));
    const bool open = network.isOpen();
    element(8, QStringLiteral("authentication"),
            open ? QStringLiteral("open") : QStringLiteral("WPA2PSK"));
    element(8, QStringLiteral("encryption"), open ? QStringLiteral("none") : QStringLiteral("AES"));
    element(8, QStringLiteral("useOneX"), QStringLiteral("false"));
    end(6);
    if (!open) {
        // A passphrase travels in clear, as the profile format requires; the file is
        // deleted as soon as netsh has read it.
        start(6, QStringLiteral("sharedKey"));
        element(8, QStringLiteral("keyType"), QStringLiteral("passPhrase"));
        element(8, QStringLiteral("protected"), QStringLiteral("false"));
        element(8, QStringLiteral("keyMaterial"), network.password);
        end(6);
    }
    end(4);
    end(2);
    end(0);
    xml.writeEndDocument(); // ends with a line feed
    if (xml.hasError())
        return {};
    return document;
}

QCoro::Task<bool> WindowsWifiService::Worker::_addProfile(SavedNetwork network) {
    const QString ssid = network.ssid.trimmed();
    // Created fresh under a name no one else has, readable by the user alone (it can hold
    // the passphrase), and deleted when this attempt ends, whatever its outcome.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("vorla_wifi_XXXXXX.xml")));
    const QByteArray document = _profileDocument(network);
    if (document.isEmpty() || !file.open() || file.write(document) != document.size() ||
        !file.flush()) {
        qCWarning(lcWifi).noquote()
            << "WindowsWifi.addProfile " + ssid + " error: " +
                   (document.isEmpty() ? QStringLiteral("the SSID or key cannot be "
                                                        "written as XML")
                                       : file.errorString());
        co_return false;
    }
    // Closed, not removed: netsh opens it by name.
    file.close();
    const QString path = QDir::toNativeSeparators(file.fileName());
    const std::optional<ProcessResult> result = co_await _netsh(addProfileCommand(path));
    const bool installed = result && result->exitCode == 0;
    if (!installed)
        qCWarning(lcWifi).noquote() << "WindowsWifi: profil refusé pour " + ssid + " — " +
                                           (result ? result->standardError : QString());
    co_return installed;
}

QCoro::Task<bool> WindowsWifiService::Worker::_connect(QList<SavedNetwork> networks, QString ssid,
                                                       quint64 attempt) {
    const std::optional<QString> before = co_await currentSsid();
    if (before && _matches(networks, *before))
        co_return true;
    if (_cancelled(attempt))
        co_return false;

    const std::optional<ProcessResult> connect = co_await _netsh(connectCommand(ssid));
    // A refused request (network not available, no profile) will not come up: waiting
    // for it would only hold the user for the whole connection wait.
    if (!connect || connect->exitCode != 0) {
        qCWarning(lcWifi).noquote() << "WindowsWifi: netsh connect \"" + ssid + "\" a échoué — " +
                                           (connect ? connect->standardError : QString());
        co_return false;
    }

    QElapsedTimer waited;
    waited.start();
    while (!_cancelled(attempt) && std::chrono::milliseconds(waited.elapsed()) < connectTimeout) {
        const std::optional<QString> current = co_await currentSsid();
        if (current && _matches(networks, *current))
            co_return true;
        co_await preciseSleep(pollInterval);
    }
    co_return false;
}

QCoro::Task<> WindowsWifiService::Worker::_ensureDhcp(std::optional<QString> interfaceName) {
    if (!interfaceName || interfaceName->isEmpty())
        co_return;
    const QString name = *interfaceName;

    const std::optional<ProcessResult> config = co_await _netsh(showConfigCommand(name));
    if (!config || config->exitCode != 0)
        co_return;
    if (!isNetshDhcpDisabled(config->standardOutput))
        co_return;

    const std::optional<ProcessResult> address =
        co_await _netsh(setFromDhcpCommand(kAddress, name));
    const std::optional<ProcessResult> dns = co_await _netsh(setFromDhcpCommand(kDnsServers, name));

    if (address && address->exitCode == 0 && dns && dns->exitCode == 0) {
        qCDebug(lcWifi).noquote() << "WindowsWifi: adaptateur \"" + name + "\" passé en DHCP";
    } else {
        qCWarning(lcWifi).noquote() << "WindowsWifi: DHCP impossible sur \"" + name +
                                           "\" (droits administrateur requis ?) — " +
                                           (address ? address->standardError : QString()) + " " +
                                           (dns ? dns->standardError : QString());
    }
}

QCoro::Task<std::optional<QString>>
WindowsWifiService::Worker::ensureConnected(QList<SavedNetwork> networks) {
    if (networks.isEmpty())
        co_return std::nullopt;
    const quint64 attempt = *_cancelGeneration;

    co_await _disableCaptivePortalDetection();
    if (_cancelled(attempt))
        co_return QString(WifiResult::cancelled);

    const std::optional<ProcessResult> interfaces = co_await _netsh(showInterfacesCommand());
    if (_cancelled(attempt))
        co_return QString(WifiResult::cancelled);
    if (!interfaces)
        co_return std::nullopt;
    // Windows 11 24H2 refuses Wi-Fi details to applications without location access;
    // every network would be tried in vain, so the attempt ends here and the user is told.
    if (isNetshLocationDenied(interfaces->standardOutput + QLatin1Char('\n') +
                              interfaces->standardError)) {
        logLocationDenied(QStringLiteral("show interfaces"));
        co_return QString(WifiResult::locationDenied);
    }
    if (interfaces->exitCode != 0)
        co_return std::nullopt;
    const QString output = interfaces->standardOutput;
    if (output.trimmed().isEmpty())
        co_return std::nullopt;
    const QString lowered = output.toLower();
    if (lowered.contains(QLatin1String("no wireless interface")) ||
        lowered.contains(QLatin1String("aucune interface sans fil")))
        co_return std::nullopt;

    const std::optional<QString> current = parseNetshSsid(output);
    const std::optional<QString> interfaceName = parseNetshInterfaceName(output);

    if (!current || !_matches(networks, *current)) {
        if (const std::optional<QString> failure = co_await _joinZoneNetwork(networks, attempt))
            co_return failure;
    }

    co_await _ensureDhcp(interfaceName);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>>
WindowsWifiService::Worker::_joinZoneNetwork(QList<SavedNetwork> networks, quint64 attempt) {
    // The scan first: with none of the zone's networks in range there is nothing to wait
    // for. A scan that cannot be read leaves the decision to the connection attempts.
    const std::optional<ProcessResult> scan = co_await _netsh(showNetworksCommand());
    if (_cancelled(attempt))
        co_return QString(WifiResult::cancelled);
    if (scan) {
        if (isNetshLocationDenied(scan->standardOutput + QLatin1Char('\n') + scan->standardError)) {
            logLocationDenied(QStringLiteral("show networks"));
            co_return QString(WifiResult::locationDenied);
        }
        const std::optional<QStringList> visible =
            scan->exitCode == 0 ? parseNetshVisibleNetworks(scan->standardOutput) : std::nullopt;
        if (visible &&
            std::none_of(visible->cbegin(), visible->cend(),
                         [&networks](const QString& ssid) { return _matches(networks, ssid); })) {
            qCWarning(lcWifi).noquote()
                << QStringLiteral("WindowsWifi.joinZoneNetwork error: none of the zone's "
                                  "networks in range (%1 visible)")
                       .arg(visible->size());
            co_return QString(WifiResult::notInRange);
        }
    }

    const JoiningReport joining(onJoining);
    for (const SavedNetwork& network : networks) {
        const QString ssid = network.ssid.trimmed();
        if (ssid.isEmpty())
            continue;
        // An existing profile is used as it is, never replaced.
        const bool exists = co_await _profileExists(ssid);
        if (_cancelled(attempt))
            co_return QString(WifiResult::cancelled);
        if (!exists && !co_await _addProfile(network))
            continue;
        const bool connected = co_await _connect(networks, ssid, attempt);
        if (_cancelled(attempt))
            co_return QString(WifiResult::cancelled);
        if (connected)
            co_return std::nullopt;
    }
    co_return QString(WifiResult::connectFailed);
}

void WindowsWifiService::cancel() {
    ++*_cancelGeneration;
}

QCoro::Task<std::optional<QString>>
WindowsWifiService::ensureConnected(QList<SavedNetwork> networks) {
    // Named: GCC 12 copies a temporary argument of a coroutine without its move.
    std::shared_ptr<Worker> worker = _worker();
    return _ensureConnected(std::move(worker), std::move(networks));
}

QCoro::Task<std::optional<QString>> WindowsWifiService::currentSsid() {
    std::shared_ptr<Worker> worker = _worker();
    return _currentSsid(std::move(worker));
}

QCoro::Task<std::optional<QString>>
WindowsWifiService::_ensureConnected(std::shared_ptr<Worker> worker, QList<SavedNetwork> networks) {
    co_return co_await worker->ensureConnected(std::move(networks));
}

QCoro::Task<std::optional<QString>>
WindowsWifiService::_currentSsid(std::shared_ptr<Worker> worker) {
    co_return co_await worker->currentSsid();
}

QCoro::Task<> WindowsWifiService::revalidate(QList<SavedNetwork> networks) {
    co_await ensureConnected(std::move(networks));
}
