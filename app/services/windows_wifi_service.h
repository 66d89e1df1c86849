#pragma once

#include "core/utils/duration.h"
#include "services/hotspot_wifi_service.h"
#include "services/process_runner.h"

#include <chrono>
#include <memory>

// Joins the zone's Wi-Fi with the Windows tools netsh and reg only: switches off Windows'
// captive-portal probing once per run, installs a WLAN profile where one is missing,
// connects, and makes sure the adapter takes its address and DNS servers from DHCP.
class QXmlStreamWriter;

class WindowsWifiService : public HotspotWifiService {
public:
    explicit WindowsWifiService(Duration connectTimeout = std::chrono::seconds(15),
                                std::shared_ptr<ProcessRunner> runner = {});

    QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork> networks) override;
    QCoro::Task<> revalidate(QList<SavedNetwork> networks) override;
    QCoro::Task<std::optional<QString>> currentSsid() override;
    void cancel() override;

    // How long a connection attempt waits for Windows to report a zone SSID.
    Duration connectTimeout;
    // How long any one netsh or reg run is awaited.
    Duration processTimeout = std::chrono::seconds(10);
    // The pause between two looks at the current SSID while a connection comes up.
    Duration pollInterval = std::chrono::milliseconds(750);
    // The programs started as netsh and reg. On Windows they are the system's own, by full
    // path: a bare name would be looked up in folders that others may write to.
    QString netshProgram = systemProgram(QStringLiteral("netsh"));
    QString regProgram = systemProgram(QStringLiteral("reg"));

    // The full path of a program in the Windows system folder; elsewhere the bare name,
    // which PATH resolves.
    static QString systemProgram(const QString& name);

    // Forgets that probing was switched off, so that a test can watch it happen again.
    static void resetCaptivePortalDetectionForTests();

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
    bool _cancelled(quint64 attempt) const { return attempt != _cancelGeneration; }
    QCoro::Task<> _ensureDhcp(std::optional<QString> interfaceName);

    std::shared_ptr<ProcessRunner> _runner;
    // Raised by cancel(); an attempt that began under another value ends at its next step.
    quint64 _cancelGeneration = 0;
};
