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

    // Listens when no other instance answers (a socket left by a crashed run is removed);
    // otherwise tells the running one to raise its window.
    Outcome claim();

    // The per-user socket: in the user's private runtime folder where there is one (on
    // Linux, XDG_RUNTIME_DIR), otherwise a name that carries the user's identity.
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
