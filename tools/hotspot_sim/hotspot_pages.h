#pragma once

#include "hotspot_sim.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The hotspot's HTML pages, built like the router's standard templates (in French, the
// zone's language) so that a client reads them the way it reads the real ones.
namespace HotspotPages {

struct LoginPage {
    std::optional<HotspotSim::Challenge> chap; // absent when CHAP is off
    bool chapHiddenFields = false;
    QString dst;
    QString username;
    QString error;
};

struct StatusPage {
    QString user;
    QString address;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    qint64 uptimeSeconds = 0;
    std::optional<qint64> timeLeftSeconds;
};

QByteArray login(const LoginPage& page);
QByteArray status(const StatusPage& page);
QByteArray loggedOut();
// The MD5 the login page's script calls as hexMD5(text), text being one byte a character.
QByteArray md5Script();
// Every byte as a three-digit octal escape, printable ones too, as the router writes them.
QString octalEscaped(const QByteArray& bytes);

} // namespace HotspotPages
