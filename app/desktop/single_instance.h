#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running program per user: the first start listens on a local socket of the user's
// own; a later start finds it, asks it to raise its window and goes.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome { First, AlreadyRunning };

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Listens when no other instance of this user answers (a socket left by a crashed run is
    // removed; a listener of another user does not count); otherwise tells the running one
    // to raise its window. Without a name, nothing is claimed: First.
    Outcome claim();

    // The per-user socket. On Unix in a folder the user alone can enter: the runtime folder
    // (XDG_RUNTIME_DIR) when it is private, else vorla_wifi-<uid> in the temporary folder,
    // which must be the user's and is made so; empty when neither is. On Windows a pipe
    // named after the user's SID.
    static QString defaultName();

    QString name() const { return _name; }
    // How long a later start waits for the running one (ms).
    int connectTimeoutMs = 1000;

signals:
    // Another start of the program asked for the window.
    void raiseRequested();

private:
    bool _signalRunning();
    void _accept();

    QString _name;
    QLocalServer _server;
};
