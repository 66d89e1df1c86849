// A stand-in for the Windows tools `netsh` and `reg`: it emulates one Wi-Fi adapter from a
// JSON state file and records every invocation, so that the Wi-Fi service can run
// unchanged on a machine without Windows. Which tool it plays is taken from the name it
// was started under (netsh, reg), or from its first argument ("fake_netsh netsh wlan ...").
//
// The state file is $FAKE_NETSH_STATE, else fake_netsh_state.json beside the program. Keys
// (all optional):
//   language            "en" (default) or "fr": the language of every text printed
//   adapter             false: the computer has no wireless interface
//   interfaceName       the interface's name (default "Wi-Fi"); "" prints no name line
//   currentSsid         the network the adapter is on; "" (default) when disconnected
//   inRange             SSIDs that a connect request can join
//   visible             SSIDs that "wlan show networks" lists (default: inRange and the
//                       autoJoin network); one listed here but not in range is refused
//   profiles            SSIDs with an installed WLAN profile
//   refuseProfiles      SSIDs whose profile "wlan add profile" refuses
//   connectAfterPolls   status polls that still show no network after a successful connect
//                       (default 0: the next poll shows it); -1: it never comes up
//   autoJoin            {"ssid": S, "atPoll": N}: Windows joins S by itself at status poll N
//   dhcp                whether the adapter takes its address from DHCP (default true)
//   failSetAddress, failSetDns   the "interface ip set" commands fail (no administrator)
//   regFails            every "reg add" is refused
//   locationDenied      "wlan show interfaces" and "wlan show networks" are refused for want
//                       of location permission,
//                       with exit code locationDeniedExitCode (default 1)
//   hang                list of command prefixes ("netsh wlan connect", "reg") that hang
//                       for hangMs milliseconds (default 60000) before printing nothing
//   callLog             where invocations are appended (default: the state file + ".calls"),
//                       one JSON array per line: the tool, then every argument unchanged
// Written back by the program: currentSsid, profiles, dhcp, statusPolls, pending (a connect
// that is coming up) and addedProfiles ({"file", "xml", "private"} of every profile file it was
// given; private: only the owner may read or write it).
//
// Texts follow captures of English and French Windows 11; lines end with CR LF; on Windows
// they are written in the console's OEM code page, as netsh does. Failure
// messages go to standard error so that tests can see them in the service's log lines.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QThread>
#include <QXmlStreamReader>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// What one emulated command produces. main writes out to standard output and err to standard
// error, then exits with exitCode. The defaults describe a command that succeeds without printing
// anything.
struct Reply {
    int exitCode = 0;
    QString out;
    QString err;
};

// Works on its own copy of the state, so a command's effects exist only in this object until main
// fetches state() after run() and writes it to the file. The const handlers only read the state.
// showInterfaces, addProfile, connect and setFromDhcp can change it, and a later process sees the
// result.
class FakeAdapter {
public:
    explicit FakeAdapter(QJsonObject state) : _state(std::move(state)) {}

    QJsonObject state() const { return _state; }

    // Matches only the leading words, in lower case, and hands the handlers the untouched args, so
    // the spelling of an SSID or a path survives the dispatch.
    Reply run(const QString& tool, const QStringList& args) {
        if (tool == QLatin1String("reg"))
            return reg(args);
        // mid() copes with a short list: "wlan connect" alone simply gives two words, and no
        // arguments at all give an empty string that falls through to the last reply.
        const QString command = args.mid(0, 3).join(QLatin1Char(' ')).toLower();
        if (command == QLatin1String("wlan show interfaces"))
            return showInterfaces();
        if (command == QLatin1String("wlan show networks"))
            return showNetworks();
        if (command == QLatin1String("wlan show profile"))
            return showProfile(args);
        if (command == QLatin1String("wlan add profile"))
            return addProfile(args);
        // Connect is matched on two words because its third argument already carries a value: for
        // "wlan connect name=Cafe" the command above is "wlan connect name=cafe", which no fixed
        // text could match.
        if (args.mid(0, 2).join(QLatin1Char(' ')).toLower() == QLatin1String("wlan connect"))
            return connect(args);
        if (command == QLatin1String("interface ip show"))
            return showConfig(args);
        if (command == QLatin1String("interface ip set"))
            return setFromDhcp(args);
        return {1,
                text(QStringLiteral("The following command was not found: %1.\r\n"),
                     QStringLiteral("La commande suivante est introuvable : %1.\r\n"))
                    .arg(args.join(QLatin1Char(' '))),
                {}};
    }

private:
    bool french() const {
        return _state.value(QLatin1String("language")).toString() == QLatin1String("fr");
    }
    QString text(const QString& english, const QString& frenchText) const {
        return french() ? frenchText : english;
    }
    // The fallback applies when the key is missing or is not a string. A key that is present as ""
    // gives "", which is how an interfaceName of "" stays empty instead of becoming "Wi-Fi".
    QString string(const char* key, const QString& fallback = {}) const {
        return _state.value(QLatin1String(key)).toString(fallback);
    }
    // Only a JSON true or false counts. A missing key, or a number such as 1, gives the fallback.
    bool flag(const char* key, bool fallback = false) const {
        return _state.value(QLatin1String(key)).toBool(fallback);
    }
    // Compares without regard to case, so "CAFE" is found in a list that holds "Cafe". A missing
    // key reads as an empty list and therefore as not listed.
    bool listed(const char* key, const QString& ssid) const {
        const QJsonArray list = _state.value(QLatin1String(key)).toArray();
        return std::any_of(list.begin(), list.end(), [&ssid](const QJsonValue& v) {
            return v.toString().compare(ssid, Qt::CaseInsensitive) == 0;
        });
    }
    QString interfaceName() const { return string("interfaceName", QStringLiteral("Wi-Fi")); }

    // The value of a tag=value argument, without the quotes netsh accepts around it.
    static QString value(const QStringList& args, const QString& tag) {
        // The first matching argument wins. A tag that is absent and a tag with nothing after the
        // equals sign both give an empty string, so callers cannot tell the two apart.
        for (const QString& arg : args) {
            // The equals sign is part of the prefix, so the tag "name" does not match an argument
            // that starts with "names=". The tag's case is ignored, the value's is kept.
            if (!arg.startsWith(tag + QLatin1Char('='), Qt::CaseInsensitive))
                continue;
            QString v = arg.mid(tag.size() + 1);
            // name="Cafe Net" gives Cafe Net. The size check keeps a lone quote as it is, since
            // that one character would pass for both the opening and the closing quote.
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                v = v.mid(1, v.size() - 2);
            return v;
        }
        return {};
    }

    // The caller picks the exit code because the commands differ: "wlan show interfaces" reports a
    // missing adapter with 0, while "wlan show networks" and "wlan connect" report it with 1.
    Reply noAdapter(int exitCode) const {
        return {
            exitCode,
            text(QStringLiteral("There is no wireless interface on the system.\r\n"),
                 QStringLiteral("Il n'existe aucune interface sans fil sur le syst\u00e8me.\r\n")),
            {}};
    }

    // The arguments are not examined and nothing is stored. A test sees what was asked of reg
    // through the call log that main writes. The replies are in English whatever the language.
    Reply reg(const QStringList&) const {
        if (flag("regFails"))
            return {1, {}, QStringLiteral("ERROR: Access is denied.\r\n")};
        return {0, QStringLiteral("The operation completed successfully.\r\n"), {}};
    }

    // Counts one status poll and moves the connection along. With connectAfterPolls at 2,
    // connect() stores polls 2; the next two polls lower it to 1 and then 0 while no network
    // shows, and the third finds 0 and makes the SSID current.
    void advanceStatus() {
        const int polls = _state.value(QLatin1String("statusPolls")).toInt() + 1;
        _state[QLatin1String("statusPolls")] = polls;
        QJsonObject pending = _state.value(QLatin1String("pending")).toObject();
        if (!pending.isEmpty()) {
            const int left = pending.value(QLatin1String("polls")).toInt();
            if (left == 0) {
                _state[QLatin1String("currentSsid")] = pending.value(QLatin1String("ssid"));
                _state.remove(QLatin1String("pending"));
            } else if (left > 0) {
                // pending is a copy taken out of the state, so the lowered count has to be stored
                // back or the connect would never come up.
                pending[QLatin1String("polls")] = left - 1;
                _state[QLatin1String("pending")] = pending;
            }
        }
        // Runs after the pending connect, so autoJoin wins when both fall on the same poll. The
        // test is for equality, so the join happens at that one poll and a later connect is not
        // overridden again. Polls count from 1 in a fresh state.
        const QJsonObject autoJoin = _state.value(QLatin1String("autoJoin")).toObject();
        if (!autoJoin.isEmpty() && autoJoin.value(QLatin1String("atPoll")).toInt() == polls)
            _state[QLatin1String("currentSsid")] = autoJoin.value(QLatin1String("ssid"));
    }

    Reply showInterfaces() {
        // The two refusals come before advanceStatus(), so a status request that is refused does
        // not count as a poll and does not bring a pending connect any closer.
        if (!flag("adapter", true))
            return noAdapter(0);
        if (flag("locationDenied"))
            return locationDenied();
        // Must come before currentSsid is read: with connectAfterPolls at 0, this same poll is the
        // one that has to show the network.
        advanceStatus();
        const QString ssid = string("currentSsid");
        const QString name = interfaceName();
        QString out;
        const auto line = [&out](const QString& label, const QString& v) {
            out += QStringLiteral("    ") + label + v + QStringLiteral("\r\n");
        };
        if (!french()) {
            out += QStringLiteral("\r\nThere is 1 interface on the system: \r\n\r\n");
            if (!name.isEmpty())
                line(QStringLiteral("Name                   : "), name);
            line(QStringLiteral("Description            : "),
                 QStringLiteral("Intel(R) Wi-Fi 6 AX201 160MHz"));
            line(QStringLiteral("GUID                   : "),
                 QStringLiteral("5f8e2c1a-3b4d-4e6f-8a9b-0c1d2e3f4a5b"));
            line(QStringLiteral("Physical address       : "), QStringLiteral("a4:c3:f0:12:34:56"));
            line(QStringLiteral("Interface type         : "), QStringLiteral("Primary"));
            // A disconnected adapter prints no SSID or Profile line at all, rather than lines with
            // empty values, so a reader has to cope with their absence.
            if (ssid.isEmpty()) {
                line(QStringLiteral("State                  : "), QStringLiteral("disconnected"));
                line(QStringLiteral("Radio status           : "), QStringLiteral("Hardware On"));
                // Continues the radio status value on a second row. It has no label, so it is
                // added directly with its own indentation instead of through line().
                out += QStringLiteral("                             Software On\r\n");
            } else {
                line(QStringLiteral("State                  : "), QStringLiteral("connected"));
                line(QStringLiteral("SSID                   : "), ssid);
                // This label also contains the letters SSID, so whoever reads the output has to
                // match the whole label to tell the access point's address from the network's
                // name.
                line(QStringLiteral("AP BSSID               : "),
                     QStringLiteral("02:11:22:33:44:55"));
                line(QStringLiteral("Band                   : "), QStringLiteral("2.4 GHz"));
                line(QStringLiteral("Channel                : "), QStringLiteral("6"));
                line(QStringLiteral("Network type           : "), QStringLiteral("Infrastructure"));
                line(QStringLiteral("Radio type             : "), QStringLiteral("802.11n"));
                line(QStringLiteral("Authentication         : "), QStringLiteral("Open"));
                line(QStringLiteral("Cipher                 : "), QStringLiteral("None"));
                line(QStringLiteral("Connection mode        : "), QStringLiteral("Profile"));
                line(QStringLiteral("Receive rate (Mbps)    : "), QStringLiteral("72.2"));
                line(QStringLiteral("Transmit rate (Mbps)   : "), QStringLiteral("72.2"));
                line(QStringLiteral("Signal                 : "), QStringLiteral("88% "));
                line(QStringLiteral("Profile                : "), ssid);
            }
            out += QStringLiteral("\r\n    Hosted network status  : Not available\r\n\r\n");
        } else {
            out += QStringLiteral("\r\nIl existe 1 interface sur le syst\u00e8me\u00a0:\r\n\r\n");
            if (!name.isEmpty())
                line(QStringLiteral("Nom                    : "), name);
            line(QStringLiteral("Description            : "),
                 QStringLiteral("Intel(R) Wi-Fi 6 AX201 160MHz"));
            line(QStringLiteral("GUID                   : "),
                 QStringLiteral("5f8e2c1a-3b4d-4e6f-8a9b-0c1d2e3f4a5b"));
            line(QStringLiteral("Adresse physique       : "), QStringLiteral("a4:c3:f0:12:34:56"));
            line(QStringLiteral("Type d\u2019interface       : "), QStringLiteral("Principal"));
            if (ssid.isEmpty()) {
                line(QStringLiteral("\u00c9tat                   : "),
                     QStringLiteral("d\u00e9connect\u00e9"));
            } else {
                line(QStringLiteral("\u00c9tat                   : "),
                     QStringLiteral("connect\u00e9"));
                line(QStringLiteral("SSID                   : "), ssid);
                line(QStringLiteral("AP BSSID               : "),
                     QStringLiteral("02:11:22:33:44:55"));
                // The French values differ in form as well as in words: a decimal comma, and a
                // no-break space before the unit.
                line(QStringLiteral("Bande                  : "), QStringLiteral("2,4\u00a0GHz"));
                line(QStringLiteral("Canal                  : "), QStringLiteral("6"));
                line(QStringLiteral("Type de r\u00e9seau         : "),
                     QStringLiteral("Infrastructure"));
                line(QStringLiteral("Type de radio          : "), QStringLiteral("802.11n"));
                line(QStringLiteral("Authentification       : "), QStringLiteral("Ouvrir"));
                line(QStringLiteral("Chiffrement            : "), QStringLiteral("Aucune"));
                line(QStringLiteral("Mode de connexion      : "), QStringLiteral("Profil"));
                line(QStringLiteral("R\u00e9ception (Mbits/s)    : "), QStringLiteral("72,2"));
                line(QStringLiteral("Transmission (Mbits/s) : "), QStringLiteral("72,2"));
                line(QStringLiteral("Signal                 : "), QStringLiteral("88\u00a0%"));
                line(QStringLiteral("Profil                 : "), ssid);
            }
            out += QStringLiteral(
                "\r\n    Statut du r\u00e9seau h\u00e9berg\u00e9 : Non disponible\r\n\r\n");
        }
        return {0, out, {}};
    }

    // Only reads the state: listing networks is not a status poll, so it neither advances a
    // pending connect nor triggers autoJoin.
    Reply showNetworks() const {
        if (!flag("adapter", true))
            return noAdapter(1);
        if (flag("locationDenied"))
            return locationDenied();
        QJsonArray visible;
        // Tests for the key, not for a filled list. "visible": [] means that no network is seen,
        // while leaving the key out falls back to inRange plus the autoJoin network: inRange ["A"]
        // with autoJoin on "B" lists A and B.
        if (_state.contains(QLatin1String("visible"))) {
            visible = _state.value(QLatin1String("visible")).toArray();
        } else {
            visible = _state.value(QLatin1String("inRange")).toArray();
            const QString joined = _state.value(QLatin1String("autoJoin"))
                                       .toObject()
                                       .value(QLatin1String("ssid"))
                                       .toString();
            if (!joined.isEmpty())
                visible.append(joined);
        }
        QString out = text(QStringLiteral("\r\nInterface name : %1 \r\n"
                                          "There are %2 networks currently visible. \r\n\r\n"),
                           QStringLiteral("\r\nNom de l\u2019interface : %1 \r\n"
                                          "Il existe %2 r\u00e9seaux actuellement visibles. "
                                          "\r\n\r\n"))
                          .arg(interfaceName())
                          .arg(visible.size());
        // The printed numbers start at 1, so the entry at index 0 appears as "SSID 1".
        for (qsizetype i = 0; i < visible.size(); ++i) {
            out += QStringLiteral("SSID %1 : %2\r\n").arg(i + 1).arg(visible.at(i).toString());
            out += text(QStringLiteral("    Network type            : Infrastructure\r\n"
                                       "    Authentication          : Open\r\n"
                                       "    Encryption              : None \r\n\r\n"),
                        QStringLiteral("    Type de r\u00e9seau          : Infrastructure\r\n"
                                       "    Authentification        : Ouvrir\r\n"
                                       "    Chiffrement             : Aucune\r\n\r\n"));
        }
        return {0, out, {}};
    }

    // The refusal goes to standard output and opens with the same "1 interface" line as a
    // successful status. With locationDeniedExitCode at 0 the exit code does not give it away
    // either, and only the later text does.
    Reply locationDenied() const {
        const int exitCode = _state.value(QLatin1String("locationDeniedExitCode")).toInt(1);
        if (!french())
            return {
                exitCode,
                QStringLiteral(
                    "\r\nThere is 1 interface on the system: \r\n\r\n"
                    "Network shell commands need location permission to access WLAN information. "
                    "Turn on Location services on the Location page in Privacy & security "
                    "settings.\r\n\r\n"
                    "Here is the URI for the Location page in the Settings app:\r\n"
                    "ms-settings:privacy-location\r\n"
                    "To open the Location page in the Settings app, hold down the Ctrl key and "
                    "select the "
                    "link, or run the following command:\r\n"
                    "start ms-settings:privacy-location\r\n\r\n"
                    "Function WlanQueryInterface returns error 5: Access is denied.\r\n\r\n"),
                {}};
        return {exitCode,
                QStringLiteral("\r\nIl existe 1 interface sur le syst\u00e8me\u00a0:\r\n\r\n"
                               "Les commandes de l\u2019environnement r\u00e9seau n\u00e9cessitent "
                               "l\u2019autorisation "
                               "d\u2019acc\u00e8s \u00e0 la localisation pour acc\u00e9der aux "
                               "informations WLAN.\r\n\r\n"
                               "Voici l\u2019URI de la page Localisation de l\u2019application "
                               "Param\u00e8tres\u00a0:\r\n"
                               "ms-settings:privacy-location\r\n\r\n"
                               "La fonction WlanQueryInterface a retourn\u00e9 l\u2019erreur "
                               "5\u00a0: Acc\u00e8s refus\u00e9.\r\n\r\n"),
                {}};
    }

    // Consults the profiles list alone, so it finds both the profiles a test put there and those
    // that addProfile() stored in an earlier run. The reply repeats the SSID as the caller spelled
    // it, not as it is listed.
    Reply showProfile(const QStringList& args) const {
        const QString ssid = value(args, QStringLiteral("name"));
        if (!listed("profiles", ssid))
            return {
                1,
                text(QStringLiteral("Profile \"%1\" is not found on the system.\r\n"),
                     QStringLiteral("Le profil \"%1\" est introuvable sur le syst\u00e8me.\r\n"))
                    .arg(ssid),
                {}};
        // Both values go into one arg() call, which fills the places in a single pass. An SSID
        // that itself contains "%2" is therefore printed as it is, and each %1 receives the SSID.
        return {0,
                text(QStringLiteral("\r\nProfile %1 on interface %2:\r\n"
                                    "=============================================================="
                                    "=========\r\n\r\n"
                                    "Applied: All User Profile\r\n\r\n"
                                    "Profile information\r\n-------------------\r\n"
                                    "    Version                : 1\r\n"
                                    "    Type                   : Wireless LAN\r\n"
                                    "    Name                   : %1\r\n"),
                     QStringLiteral("\r\nProfil %1 sur l\u2019interface %2\u00a0:\r\n"
                                    "=============================================================="
                                    "=========\r\n\r\n"
                                    "Appliqu\u00e9\u00a0: Profil de tous les utilisateurs\r\n\r\n"
                                    "Informations de profil\r\n-------------------\r\n"
                                    "    Version                : 1\r\n"
                                    "    Type                   : R\u00e9seau local sans fil\r\n"
                                    "    Nom                    : %1\r\n"))
                    .arg(ssid, interfaceName()),
                {}};
    }

    // Reads the file, records it, works out its SSID and only then decides whether to accept it.
    // The file must still exist while this runs; its content is kept in the state, so the caller
    // may delete it afterwards.
    Reply addProfile(const QStringList& args) {
        const QString path = value(args, QStringLiteral("filename"));
        QFile file(path);
        // A missing filename argument ends here too, because a QFile with an empty name does not
        // open. Nothing is recorded in that case.
        if (!file.open(QIODevice::ReadOnly))
            return {1,
                    text(QStringLiteral("The system cannot find the file specified.\r\n"),
                         QStringLiteral("Le fichier sp\u00e9cifi\u00e9 est introuvable.\r\n")),
                    {}};
        const QByteArray xml = file.readAll();
        QJsonArray added = _state.value(QLatin1String("addedProfiles")).toArray();
        // Whether anyone but the owner could read or write the file.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        // "private" is true when none of the four bits is set. On a Unix system mode 0600 gives
        // true, while 0644 lets group and others read and gives false.
        added.append(QJsonObject{{QStringLiteral("file"), path},
                                 {QStringLiteral("xml"), QString::fromUtf8(xml)},
                                 {QStringLiteral("private"), !(file.permissions() & others)}});
        // Stored before the content is checked, so a test can also inspect a profile that is
        // refused below.
        _state[QLatin1String("addedProfiles")] = added;

        // The SSID is the name inside SSIDConfig/SSID, the one Windows connects by.
        QString ssid;
        QXmlStreamReader reader(xml);
        // The names of the elements that are open at the moment, outermost first. Joined with
        // slashes they form the path of the current element, which separates the SSID's name from
        // the name directly under WLANProfile.
        QStringList elements;
        // atEnd() also becomes true on a parse error, so malformed XML ends the loop and is caught
        // by hasError() afterwards.
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                elements.append(reader.name().toString());
                if (elements.join(QLatin1Char('/')) ==
                    QLatin1String("WLANProfile/SSIDConfig/SSID/name")) {
                    // readElementText() reads up to and including the closing tag, so the
                    // end-element branch never sees this one. The name has to be taken off here,
                    // or each later path would carry an extra element.
                    ssid = reader.readElementText();
                    elements.removeLast();
                }
            } else if (reader.isEndElement()) {
                elements.removeLast();
            }
        }
        // A document that breaks off after the SSID is still refused, because the parse error
        // counts even when a name was found. An absent or empty name is refused in the same way.
        if (reader.hasError() || ssid.isEmpty() || listed("refuseProfiles", ssid))
            return {1,
                    {},
                    QStringLiteral("Profile format error 0x80420011:\r\n"
                                   "The network connection profile is corrupted.\r\n")};
        // Adding a profile again succeeds but leaves the list as it is, so an SSID is not stored
        // twice, even when its case differs.
        if (!listed("profiles", ssid)) {
            QJsonArray profiles = _state.value(QLatin1String("profiles")).toArray();
            profiles.append(ssid);
            _state[QLatin1String("profiles")] = profiles;
        }
        return {0,
                text(QStringLiteral("Profile %1 is added on interface %2.\r\n"),
                     QStringLiteral("Le profil %1 est ajout\u00e9 sur l\u2019interface %2.\r\n"))
                    .arg(ssid, interfaceName()),
                {}};
    }

    // Accepts or refuses a request without waiting for the network. The checks run in the order
    // adapter, profile, range, and a refused request leaves the current network alone. Success
    // only means that the request was taken; the SSID appears once showInterfaces() has been
    // polled often enough.
    Reply connect(const QStringList& args) {
        if (!flag("adapter", true))
            return noAdapter(1);
        const QString ssid = value(args, QStringLiteral("name"));
        if (!listed("profiles", ssid))
            return {1,
                    {},
                    QStringLiteral(
                        "There is no profile \"%1\" assigned to the specified interface.\r\n")
                        .arg(ssid)};
        if (!listed("inRange", ssid))
            return {1,
                    {},
                    QStringLiteral(
                        "The network specified by profile \"%1\" is not available to connect.\r\n")
                        .arg(ssid)};
        // Asking for a network leaves the current one at once.
        _state[QLatin1String("currentSsid")] = QString();
        // 0 stores a pending connect that the very next status poll completes. -1 stores none, so
        // the request is reported as successful and yet the adapter stays disconnected. A new
        // pending entry replaces an earlier one.
        const int polls = _state.value(QLatin1String("connectAfterPolls")).toInt(0);
        if (polls >= 0)
            _state[QLatin1String("pending")] =
                QJsonObject{{QStringLiteral("ssid"), ssid}, {QStringLiteral("polls"), polls}};
        return {0,
                text(QStringLiteral("Connection request was completed successfully.\r\n"),
                     QStringLiteral(
                         "La demande de connexion a \u00e9t\u00e9 trait\u00e9e correctement.\r\n")),
                {}};
    }

    // The reply of both "interface ip" commands when the given name is not the adapter's.
    Reply wrongInterface() const {
        return {1,
                {},
                QStringLiteral(
                    "The filename, directory name, or volume label syntax is incorrect.\r\n")};
    }

    // The addresses are fixed and do not depend on the connection. Of the state, only the
    // interface name and the DHCP flag show up in the answer.
    Reply showConfig(const QStringList& args) const {
        // Unlike SSIDs, the name must match exactly, case included. The second test is needed
        // because a missing name argument reads as "" and would otherwise match an interface whose
        // name is "".
        if (value(args, QStringLiteral("name")) != interfaceName() || interfaceName().isEmpty())
            return wrongInterface();
        const bool dhcp = flag("dhcp", true);
        if (!french())
            return {0,
                    QStringLiteral("\r\nConfiguration for interface \"%1\"\r\n"
                                   "    DHCP enabled:                         %2\r\n"
                                   "    IP Address:                           10.5.50.23\r\n"
                                   "    Subnet Prefix:                        10.5.50.0/24 (mask "
                                   "255.255.255.0)\r\n"
                                   "    Default Gateway:                      10.5.50.1\r\n"
                                   "    Gateway Metric:                       0\r\n"
                                   "    InterfaceMetric:                      35\r\n"
                                   "    DNS servers configured through DHCP:  10.5.50.1\r\n"
                                   "    Register with which suffix:           Primary only\r\n\r\n")
                        .arg(interfaceName(), dhcp ? QStringLiteral("Yes") : QStringLiteral("No")),
                    {}};
        // The French answer is shorter: it has no DNS, metric or suffix lines, so a reader cannot
        // count on them in both languages.
        return {
            0,
            QStringLiteral("\r\nConfiguration pour l\u2019interface \u00ab\u00a0%1\u00a0\u00bb\r\n"
                           "    DHCP activ\u00e9\u00a0:                         %2\r\n"
                           "    Adresse IP\u00a0:                          10.5.50.23\r\n"
                           "    Pr\u00e9fixe de sous-r\u00e9seau\u00a0:            10.5.50.0/24 "
                           "(masque 255.255.255.0)\r\n"
                           "    Passerelle par d\u00e9faut\u00a0:              10.5.50.1\r\n\r\n")
                .arg(interfaceName(), dhcp ? QStringLiteral("Oui") : QStringLiteral("Non")),
            {}};
    }

    // Handles the address and the DNS form alike. They differ in which failure flag applies and in
    // whether the state changes.
    Reply setFromDhcp(const QStringList& args) {
        if (value(args, QStringLiteral("name")) != interfaceName() || interfaceName().isEmpty())
            return wrongInterface();
        // The fourth word, such as "address" in "interface ip set address name=Wi-Fi". value(3)
        // gives an empty string when the command stops earlier, and anything other than "address"
        // is handled as the DNS form.
        const QString what = args.value(3).toLower();
        const bool fails =
            what == QLatin1String("address") ? flag("failSetAddress") : flag("failSetDns");
        if (fails)
            return {1,
                    {},
                    QStringLiteral(
                        "The requested operation requires elevation (Run as administrator).\r\n")};
        // Only the address form touches the flag that showConfig() reports. The DNS form succeeds
        // without leaving a trace in the state.
        if (what == QLatin1String("address"))
            _state[QLatin1String("dhcp")] = true;
        return {0, QStringLiteral("\r\n"), {}};
    }

    // The whole object is kept, including keys this class does not use, so they survive when main
    // rewrites the file.
    QJsonObject _state;
};

// A variable that is set but empty counts as unset. The application object must already exist,
// since applicationDirPath() depends on it.
QString statePath() {
    const QString fromEnvironment = qEnvironmentVariable("FAKE_NETSH_STATE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("fake_netsh_state.json"));
}

// Windows' own tools write in the console's OEM code page; elsewhere the text is UTF-8.
QByteArray consoleBytes(const QString& text) {
#ifdef Q_OS_WIN
    // The conversion takes two calls: the first, without a buffer, only returns the number of
    // bytes, and the second fills an array of that size. The length is passed explicitly, so no
    // terminating zero is counted or written.
    const std::wstring wide = text.toStdWString();
    const int size = WideCharToMultiByte(GetOEMCP(), 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(GetOEMCP(), 0, wide.data(), int(wide.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
#else
    return text.toUtf8();
#endif
}

// Writes by byte count, so an empty text puts nothing on the stream. The flush hands the bytes on
// at once instead of leaving them in the C library's buffer.
void write(FILE* stream, const QString& text) {
    const QByteArray bytes = consoleBytes(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

// Settles which tool to play, then holds the lock while it reads the state, logs the call, runs it
// and writes the state back, and prints last. Exit code 2 with a "fake_netsh:" message reports the
// program's own failure, not an emulated one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The texts carry their own CR LF: no second CR from the C runtime.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QStringList args = QCoreApplication::arguments();
    // The folder, the extension and the case are dropped, so a copy named NETSH.EXE plays netsh.
    QString tool = QFileInfo(args.takeFirst()).completeBaseName().toLower();
    // Under any other name the first argument is the tool and is removed, so args holds the same
    // words either way. The empty check is needed because takeFirst() requires an element.
    if (tool != QLatin1String("netsh") && tool != QLatin1String("reg") && !args.isEmpty())
        tool = args.takeFirst().toLower();
    if (tool != QLatin1String("netsh") && tool != QLatin1String("reg")) {
        write(stderr, QStringLiteral("fake_netsh: start me as netsh or reg\n"));
        return 2;
    }

    const QString path = statePath();
    // Covers the whole read, change and write of the state. Without it, two invocations running at
    // once could both read the old state, and the later write would wipe out the other's change.
    QLockFile lock(path + QStringLiteral(".lock"));
    // Waits up to 10 seconds. Giving up happens before the call is logged, so such an invocation
    // leaves no entry in the log.
    if (!lock.tryLock(10000)) {
        write(stderr, QStringLiteral("fake_netsh: state file is locked\n"));
        return 2;
    }

    QJsonObject state;
    QFile stateFile(path);
    // A file that is missing or does not parse leaves an empty object, and the adapter then runs
    // on its defaults.
    if (stateFile.open(QIODevice::ReadOnly))
        state = QJsonDocument::fromJson(stateFile.readAll()).object();
    // The same QFile is opened again below for writing, so it has to be closed first.
    stateFile.close();

    QString callLog = state.value(QLatin1String("callLog")).toString();
    // The fixture's calls() reads this default place and does not look at callLog, so a test that
    // sets the key has to read that file itself.
    if (callLog.isEmpty())
        callLog = path + QStringLiteral(".calls");
    QFile log(callLog);
    // Logging comes before the command runs, so calls that hang or fail are recorded too. It
    // happens under the lock, which keeps the lines of parallel invocations in order and unmixed.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // Compact JSON escapes a line break inside an argument, so an entry never spans two lines.
        // A call looks like ["netsh","wlan","connect","name=Cafe"].
        log.write(QJsonDocument(QJsonArray::fromStringList(QStringList{tool} + args))
                      .toJson(QJsonDocument::Compact));
        log.write("\n");
    }
    log.close();

    const QString invocation = (QStringList{tool} + args).join(QLatin1Char(' '));
    const QJsonArray hang = state.value(QLatin1String("hang")).toArray();
    for (const QJsonValue& prefix : hang) {
        // A plain text prefix: "netsh wlan connect" catches each connect whatever its name
        // argument, and "reg" catches all reg calls. An empty entry would match everything.
        if (invocation.startsWith(prefix.toString(), Qt::CaseInsensitive)) {
            const int hangMs = state.value(QLatin1String("hangMs")).toInt(60000);
            // Released before the sleep so that other invocations can go on. With the default of
            // 60000 ms they would otherwise give up after their 10 seconds. The hanging call never
            // reaches the adapter, so it changes no state.
            lock.unlock();
            QThread::msleep(hangMs);
            return 0;
        }
    }

    FakeAdapter adapter(state);
    const Reply reply = adapter.run(tool, args);
    // Written after every command, refused ones included, because a refused profile still adds to
    // addedProfiles. This also creates the file when there was none.
    if (stateFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stateFile.write(QJsonDocument(adapter.state()).toJson());
    stateFile.close();
    // The state is complete on disk before anything is printed, so a caller that reacts to the
    // output finds it up to date. Releasing the lock first also means that a caller slow to read
    // the pipe does not hold up other invocations.
    lock.unlock();

    write(stdout, reply.out);
    write(stderr, reply.err);
    return reply.exitCode;
}
