#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace QKeychain {
class Job;
}

// The system's keychain (Windows' Credential Manager, the Secret Service on Linux) through
// QtKeychain: secrets kept under one service name, one entry per key. Every call waits for
// its job without blocking the event loop, and for `timeout` at most: a keychain that does
// not answer counts as none.
class CredentialStore {
public:
    explicit CredentialStore(QString service);
    virtual ~CredentialStore() = default;

    // The entries of the installed program.
    static constexpr const char* applicationService = "Vorla Wifi";

    QString service() const { return _service; }
    // The keychain's name of an entry: Windows' Credential Manager names a credential by the
    // key alone, so the key carries the service ("Vorla Wifi/voucher").
    QString entryName(const QString& key) const { return _service + QLatin1Char('/') + key; }

    enum class Status {
        Ok,          // done; for a read, the entry's secret
        NotFound,    // the keychain answered: no such entry
        Unavailable, // no keychain answered, or it refused
    };
    struct Read {
        Status status = Status::Unavailable;
        QString secret;
    };

    virtual QCoro::Task<Read> read(QString key);
    // True once the keychain holds the secret.
    virtual QCoro::Task<bool> write(QString key, QString secret);
    // True once the entry is gone (an entry that was never there counts as gone).
    virtual QCoro::Task<bool> remove(QString key);

    std::chrono::milliseconds timeout{10000};

private:
    // Starts the job and waits for its end: false when the time ran out first (the job then
    // deletes itself whenever it ends).
    QCoro::Task<bool> _run(QKeychain::Job* job, const char* operation, QString key);

    QString _service;
};
