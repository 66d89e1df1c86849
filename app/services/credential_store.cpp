/*
 * Reads, writes and removes secrets in the system's keychain, one QtKeychain job per call. Each
 * operation builds a job held by a handle, lets _run start it and wait for its end or the time
 * limit, and looks at the job's error only if it finished. A "finished" property on the job tells
 * the two outcomes apart, and also tells the handle how to dispose of the job.
 */
#include "services/credential_store.h"

#include "core/utils/log.h"
#include "core/utils/signal_wait.h"

#include <qt6keychain/keychain.h>

#include <QPointer>
#include <QVariant>

#include <memory>

namespace {

// Deletes a job that has finished; one still running deletes itself when it ends.
struct JobDeleter {
    // A finished job goes through deleteLater, so it is not destroyed while its own signal may
    // still be on the stack. After a timeout the job is still at work and must not be deleted
    // here; it is handed back to QtKeychain's automatic deletion.
    void operator()(QKeychain::Job* job) const {
        if (!job)
            return;
        if (job->property("vorla_finished").toBool())
            job->deleteLater();
        else
            job->setAutoDelete(true);
    }
};
using JobHandle = std::unique_ptr<QKeychain::Job, JobDeleter>;

template <typename Job> JobHandle makeJob(const QString& service, const QString& key) {
    auto* job = new Job(service);
    // Jobs delete themselves after finishing by default, which would take the error and the secret
    // away before the caller reads them.
    job->setAutoDelete(false);
    job->setKey(key);
    // QtKeychain's own fallback keeps secrets in plain text: the store decides where they go.
    job->setInsecureFallback(false);
    // Connected before any waiter: direct connections run in the order they were made, so the
    // property is set by the time later ones are told.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job] { job->setProperty("vorla_finished", true); });
    return JobHandle(job);
}

} // namespace

CredentialStore::CredentialStore(QString service) : _service(std::move(service)) {}

// The key is taken by value because it is used after the suspension, when a reference could have
// lost its target. On false the caller must leave the job's result alone, as the job may still be
// running.
QCoro::Task<bool> CredentialStore::_run(QKeychain::Job* job, const char* operation, QString key) {
    SignalWait finished(std::chrono::duration_cast<Duration>(timeout));
    // Must come before start(), so that the end of the job cannot be missed.
    finished.wakeOn(job, &QKeychain::Job::finished);
    job->start();
    const QPointer<QKeychain::Job> guard(job);
    co_await finished;
    if (guard && guard->property("vorla_finished").toBool())
        co_return true;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("CredentialStore.%1 error: %2: no answer in %3 ms")
               .arg(QLatin1String(operation), key)
               .arg(timeout.count());
    co_return false;
}

QCoro::Task<CredentialStore::Read> CredentialStore::read(QString key) {
    JobHandle job = makeJob<QKeychain::ReadPasswordJob>(_service, entryName(key));
    // Read{} has the status Unavailable, so a timeout is never mistaken for a missing entry.
    if (!co_await _run(job.get(), "read", key))
        co_return Read{};
    const auto* reader = static_cast<QKeychain::ReadPasswordJob*>(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return Read{.status = Status::Ok, .secret = reader->textData()};
    case QKeychain::EntryNotFound:
        co_return Read{.status = Status::NotFound};
    default:
        qCWarning(lcSettings).noquote()
            << QStringLiteral("CredentialStore.read error: %1: %2").arg(key, job->errorString());
        co_return Read{};
    }
}

QCoro::Task<bool> CredentialStore::write(QString key, QString secret) {
    JobHandle job = makeJob<QKeychain::WritePasswordJob>(_service, entryName(key));
    static_cast<QKeychain::WritePasswordJob*>(job.get())->setTextData(secret);
    secret.fill(QChar(0));
    // False after a timeout does not prove that nothing was stored: the job goes on and may still
    // succeed later.
    if (!co_await _run(job.get(), "write", key))
        co_return false;
    if (job->error() == QKeychain::NoError)
        co_return true;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("CredentialStore.write error: %1: %2").arg(key, job->errorString());
    co_return false;
}

QCoro::Task<bool> CredentialStore::remove(QString key) {
    JobHandle job = makeJob<QKeychain::DeletePasswordJob>(_service, entryName(key));
    if (!co_await _run(job.get(), "remove", key))
        co_return false;
    // Windows says EntryNotFound for an entry that was not there; the Secret Service, nothing.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return true;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("CredentialStore.remove error: %1: %2").arg(key, job->errorString());
    co_return false;
}
