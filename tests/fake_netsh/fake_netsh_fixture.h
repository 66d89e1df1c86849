#pragma once

// FakeNetsh: one emulated Wi-Fi adapter for a test. It writes the fake's state file in a
// folder of its own, puts a folder with `netsh` and `reg` (copies of fake_netsh) first on
// PATH, and reads back what the fake recorded. Everything is undone when it goes.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

class FakeNetsh {
public:
    enum Tools { NetshAndReg, NetshOnly };

    explicit FakeNetsh(const QJsonObject& state = {}, Tools tools = NetshAndReg)
        : _oldPath(qgetenv("PATH")), _oldState(qgetenv("FAKE_NETSH_STATE")) {
        QDir dir(_dir.path());
        dir.mkdir(QStringLiteral("bin"));
        QFile::copy(QStringLiteral(VORLA_FAKE_NETSH_PROGRAM), netshProgram());
        if (tools == NetshAndReg)
            QFile::copy(QStringLiteral(VORLA_FAKE_NETSH_PROGRAM), regProgram());
        setState(state);
        qputenv("FAKE_NETSH_STATE", QFile::encodeName(statePath()));
        qputenv("PATH", QFile::encodeName(QDir::toNativeSeparators(binDir())) +
                            QDir::listSeparator().toLatin1() + _oldPath);
    }

    ~FakeNetsh() {
        qputenv("PATH", _oldPath);
        if (_oldState.isNull())
            qunsetenv("FAKE_NETSH_STATE");
        else
            qputenv("FAKE_NETSH_STATE", _oldState);
    }

    FakeNetsh(const FakeNetsh&) = delete;
    FakeNetsh& operator=(const FakeNetsh&) = delete;

    QString binDir() const { return _dir.filePath(QStringLiteral("bin")); }
    // The full paths of the copies: what a test hands the Wi-Fi service, so that on Windows
    // it never reaches the system's own tools.
    QString netshProgram() const {
        return QDir::toNativeSeparators(binDir() + QStringLiteral("/netsh") + exeSuffix());
    }
    QString regProgram() const {
        return QDir::toNativeSeparators(binDir() + QStringLiteral("/reg") + exeSuffix());
    }

    QString statePath() const { return _dir.filePath(QStringLiteral("state.json")); }

    QJsonObject state() const {
        QFile file(statePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void setState(const QJsonObject& state) {
        QFile file(statePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(state).toJson());
    }

    void set(const QString& key, const QJsonValue& value) {
        QJsonObject s = state();
        s[key] = value;
        setState(s);
    }

    // Every invocation so far, in order: the tool ("netsh" or "reg"), then its arguments.
    QList<QStringList> calls() const {
        QList<QStringList> result;
        QFile file(statePath() + QStringLiteral(".calls"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            QStringList call;
            for (const QJsonValue& v : QJsonDocument::fromJson(line).array())
                call.append(v.toString());
            result.append(call);
        }
        return result;
    }

    // The invocations of one tool, each as its arguments joined with single spaces.
    QStringList commands(const QString& tool = QStringLiteral("netsh")) const {
        QStringList result;
        for (QStringList call : calls()) {
            if (call.takeFirst() == tool)
                result.append(call.join(QLatin1Char(' ')));
        }
        return result;
    }

    void clearCalls() { QFile::remove(statePath() + QStringLiteral(".calls")); }

    // The profile documents handed to "wlan add profile", as the fake read them.
    QStringList addedProfiles() const {
        QStringList result;
        for (const QJsonValue& v : state().value(QLatin1String("addedProfiles")).toArray())
            result.append(v.toObject().value(QLatin1String("xml")).toString());
        return result;
    }

    // The profile file names that "wlan add profile" was given.
    QStringList addedProfileFiles() const {
        QStringList result;
        for (const QJsonValue& v : state().value(QLatin1String("addedProfiles")).toArray())
            result.append(v.toObject().value(QLatin1String("file")).toString());
        return result;
    }

private:
    static QString exeSuffix() {
#ifdef Q_OS_WIN
        return QStringLiteral(".exe");
#else
        return QString();
#endif
    }

    QTemporaryDir _dir;
    QByteArray _oldPath;
    QByteArray _oldState;
};
