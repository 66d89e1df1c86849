// The simulator's JSON configuration (see HotspotSim::loadJson).
#include "hotspot_sim.h"

#include "routeros_format.h"
#include "sim_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A session as the configuration describes it, held back until the whole document has passed its
// checks. Only then does loadJson open the real session and copy these counters into it.
struct SessionEntry {
    QString user;
    QHostAddress address;
    QString loginBy;
    qint64 uptime = 0;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
};

// A duration given as seconds or in RouterOS form ("1h30m").
bool readDuration(const QJsonValue& value, std::optional<qint64>* out) {
    // A missing or null key is no error: true comes back with *out untouched, so the caller tells
    // "not given" from a real zero by has_value().
    if (value.isUndefined() || value.isNull())
        return true;
    // Fractions are cut off, so 90.7 becomes 90. A negative number matches neither branch and ends
    // as a failure, as do booleans, arrays and objects.
    if (value.isDouble() && value.toDouble() >= 0) {
        *out = qint64(value.toDouble());
        return true;
    }
    if (value.isString()) {
        *out = RouterosFormat::parseDuration(value.toString());
        return out->has_value();
    }
    return false;
}

// Reads a byte count given as a JSON number or as a string of digits; a string can carry large
// values without passing through a double.
bool readCount(const QJsonValue& value, std::optional<qint64>* out) {
    if (value.isUndefined() || value.isNull())
        return true;
    if (value.isDouble() && value.toDouble() >= 0) {
        *out = qint64(value.toDouble());
        return true;
    }
    bool ok = false;
    // toString() gives an empty string for a value that isn't one, so a boolean, an array or a
    // negative number also fails the conversion here.
    const qint64 number = value.toString().toLongLong(&ok);
    if (ok && number >= 0)
        *out = number;
    // The result rests on *out alone, so the caller must pass an empty optional: a value left in
    // it would make a malformed string look accepted.
    return out->has_value();
}

} // namespace

bool HotspotSim::loadJsonFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Both texts go into one arg() call, so a "%2" inside the path is kept as it is and not
        // taken for the second placeholder.
        const QString text = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.loadJsonFile error:" << text;
        if (error)
            *error = text;
        return false;
    }
    return loadJson(file.readAll(), error);
}

// Works in two passes: the first reads and checks every section into local lists, the second hands
// them to the simulator. A failed check returns before any setter has run, so a bad document is
// not applied by halves. A null error pointer is allowed; the text is then only logged.
bool HotspotSim::loadJson(const QByteArray& json, QString* error) {
    const auto fail = [&](const QString& text) {
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.loadJson error:" << text;
        if (error)
            *error = text;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString() + QStringLiteral(" at offset ") +
                    QString::number(parseError.offset));
    if (!document.isObject())
        return fail(QStringLiteral("the configuration is not a JSON object"));
    const QJsonObject root = document.object();

    QList<Profile> profiles;
    // A missing section, or one that isn't an array, reads as an empty array and adds nothing. An
    // element that isn't an object reads as an empty object and fails on its missing name.
    const QJsonArray profileArray = root.value(QLatin1String("profiles")).toArray();
    for (qsizetype i = 0; i < profileArray.size(); ++i) {
        const QJsonObject entry = profileArray.at(i).toObject();
        Profile profile{entry.value(QLatin1String("name")).toString(),
                        entry.value(QLatin1String("rateLimit")).toString()};
        if (profile.name.isEmpty())
            return fail(QStringLiteral("profiles[%1] has no name").arg(i));
        if (entry.contains(QLatin1String("sharedUsers"))) {
            // toInt(-1) falls back to -1 for strings and for numbers with a fraction, so "3", 2.5
            // and 0 are all refused, while an absent key leaves the profile's own default.
            const int shared = entry.value(QLatin1String("sharedUsers")).toInt(-1);
            if (shared < 1)
                return fail(
                    QStringLiteral("profiles[%1].sharedUsers is not a number from 1").arg(i));
            profile.sharedUsers = shared;
        }
        profiles.append(profile);
    }

    QList<User> users;
    const QJsonArray userArray = root.value(QLatin1String("users")).toArray();
    for (qsizetype i = 0; i < userArray.size(); ++i) {
        const QJsonObject entry = userArray.at(i).toObject();
        User user;
        user.name = entry.value(QLatin1String("name")).toString();
        if (user.name.isEmpty())
            return fail(QStringLiteral("users[%1] has no name").arg(i));
        // "voucher": true wins over any password given beside it and makes the name serve as the
        // password. Without it the password must be a string, though an empty one is accepted.
        if (entry.value(QLatin1String("voucher")).toBool())
            user.password = user.name;
        else if (entry.value(QLatin1String("password")).isString())
            user.password = entry.value(QLatin1String("password")).toString();
        else
            return fail(QStringLiteral("users[%1] needs a password or \"voucher\": true").arg(i));
        // The profile name is taken unchecked: it is not compared with the profiles read above.
        user.profile = entry.value(QLatin1String("profile")).toString(QStringLiteral("default"));
        if (!readDuration(entry.value(QLatin1String("limitUptime")), &user.limitUptimeSeconds))
            return fail(QStringLiteral("users[%1].limitUptime is not a duration").arg(i));
        if (!readCount(entry.value(QLatin1String("limitBytesTotal")), &user.limitBytesTotal))
            return fail(QStringLiteral("users[%1].limitBytesTotal is not a byte count").arg(i));
        user.comment = entry.value(QLatin1String("comment")).toString();
        // An expiry relative to now, written the way the voucher manager writes it.
        std::optional<qint64> expiresIn;
        if (!readDuration(entry.value(QLatin1String("expiresIn")), &expiresIn))
            return fail(QStringLiteral("users[%1].expiresIn is not a duration").arg(i));
        // Overwrites the comment read above, so "expiresIn" beats "comment". The time counts from
        // the moment of loading: 3600 read at 10:00 gives 11:00.
        if (expiresIn) {
            const QDateTime when = QDateTime::currentDateTime().addSecs(*expiresIn);
            const bool iso =
                entry.value(QLatin1String("expiryForm")).toString() == QLatin1String("iso");
            user.comment = iso ? RouterosFormat::isoDate(when) : RouterosFormat::mikhmonDate(when);
        }
        users.append(user);
    }

    QList<SessionEntry> sessions;
    const QJsonArray sessionArray = root.value(QLatin1String("sessions")).toArray();
    for (qsizetype i = 0; i < sessionArray.size(); ++i) {
        const QJsonObject entry = sessionArray.at(i).toObject();
        SessionEntry session;
        session.user = entry.value(QLatin1String("user")).toString();
        bool known = false;
        // The users of this document are not in the simulator yet, so their names are looked up in
        // the local list first and only then among the users it already holds.
        for (const User& user : users)
            known = known || user.name == session.user;
        if (!known && !_findUser(session.user))
            return fail(QStringLiteral("sessions[%1] names an unknown user").arg(i));
        session.address = QHostAddress(
            entry.value(QLatin1String("address")).toString(QStringLiteral("127.0.0.1")));
        // QHostAddress parses literal addresses only and stays null for the rest, so a host name
        // such as "localhost" is refused here.
        if (session.address.isNull())
            return fail(QStringLiteral("sessions[%1].address is not an address").arg(i));
        session.loginBy =
            entry.value(QLatin1String("loginBy")).toString(QStringLiteral("http-chap"));
        std::optional<qint64> uptime;
        std::optional<qint64> bytesIn;
        std::optional<qint64> bytesOut;
        if (!readDuration(entry.value(QLatin1String("uptime")), &uptime) ||
            !readCount(entry.value(QLatin1String("bytesIn")), &bytesIn) ||
            !readCount(entry.value(QLatin1String("bytesOut")), &bytesOut))
            return fail(QStringLiteral("sessions[%1] has a malformed counter").arg(i));
        // A counter that was left out is still an empty optional at this point and starts from
        // zero.
        session.uptime = uptime.value_or(0);
        session.bytesIn = bytesIn.value_or(0);
        session.bytesOut = bytesOut.value_or(0);
        sessions.append(session);
    }

    const QJsonObject api = root.value(QLatin1String("api")).toObject();
    // Both keys or neither: the test fails when just one is present. An absent "api" section has
    // neither and passes.
    if (api.contains(QLatin1String("user")) != api.contains(QLatin1String("password")))
        return fail(QStringLiteral("api needs both user and password"));

    // Everything read: apply it.
    if (root.contains(QLatin1String("identity")))
        setIdentity(root.value(QLatin1String("identity")).toString());
    // Each setting is touched only when its key is present, so an absent key keeps the current
    // one. A value here that isn't a boolean counts as true, for chapHiddenFields below as false.
    if (root.contains(QLatin1String("chap")))
        setChapEnabled(root.value(QLatin1String("chap")).toBool(true));
    if (root.contains(QLatin1String("chapHiddenFields")))
        setChapHiddenFields(root.value(QLatin1String("chapHiddenFields")).toBool());
    if (api.contains(QLatin1String("user")))
        setApiAccount(api.value(QLatin1String("user")).toString(),
                      api.value(QLatin1String("password")).toString());
    if (api.contains(QLatin1String("legacyLogin")))
        setLegacyApiLogin(api.value(QLatin1String("legacyLogin")).toBool());
    if (api.contains(QLatin1String("emptyReplyStyle")))
        setEmptyReplyStyle(api.value(QLatin1String("emptyReplyStyle")).toBool());
    // Profiles go in first, then users, then sessions, since a session may name a user from this
    // same document.
    for (const Profile& profile : profiles)
        addProfile(profile);
    for (const User& user : users)
        addUser(user);
    for (const SessionEntry& entry : sessions) {
        // A session that can't be opened is skipped without an error, and the load still succeeds.
        if (!openSession(entry.user, entry.address, entry.loginBy))
            continue;
        // Relies on openSession having appended the new session at the end of _sessions.
        Session& session = _sessions.last();
        session.uptimeSeconds = entry.uptime;
        session.bytesIn = entry.bytesIn;
        session.bytesOut = entry.bytesOut;
    }
    // The counters were written straight into the sessions, so this comes after the loop, when the
    // configured values are in place.
    _endSessionsAtLimit();
    return true;
}
