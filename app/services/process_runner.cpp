#include "services/process_runner.h"

#include "services/console_codec.h"
#include "services/windows_command_line.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

namespace {

std::chrono::milliseconds remainingTime(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// Leaves a process that is still running to finish by itself, then frees it.
void release(QProcess* process) {
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             process->deleteLater();
                     });
}

// Suspends the waiting frame until the process has ended (or failed to start) or the time
// limit has passed. The connections and the timer belong to the wait, in the waiting
// frame; the first of them to fire cuts all the others before the frame is resumed, and
// the resumption is posted with nothing but the frame's handle, so nothing that fires
// later can reach a wait that is over.
class ProcessEnd {
public:
    ProcessEnd(QProcess* process, std::chrono::milliseconds limit,
               std::shared_ptr<const bool> runnerAlive)
        : _wait(std::make_shared<Wait>()) {
        _wait->process = process;
        _wait->runnerAlive = std::move(runnerAlive);
        _wait->limit.setSingleShot(true);
        _wait->limit.setInterval(limit);
    }

    bool await_ready() const noexcept {
        return !_wait->process || _wait->process->state() == QProcess::NotRunning;
    }
    void await_suspend(std::coroutine_handle<> waiting) {
        Wait* wait = _wait.get();
        wait->waiting = waiting;
        QProcess* process = wait->process;
        QTimer* limit = &wait->limit;
        wait->connections = {
            QObject::connect(process, &QProcess::finished, limit, [wait] { wait->wake(); }),
            QObject::connect(process, &QProcess::errorOccurred, limit,
                             [wait](QProcess::ProcessError error) {
                                 if (error == QProcess::FailedToStart)
                                     wait->wake();
                             }),
            QObject::connect(limit, &QTimer::timeout, limit, [wait] { wait->wake(); })};
        limit->start();
    }
    void await_resume() const noexcept {}

private:
    struct Wait {
        QPointer<QProcess> process;
        std::shared_ptr<const bool> runnerAlive;
        QTimer limit;
        std::coroutine_handle<> waiting;
        QList<QMetaObject::Connection> connections;

        void wake() {
            for (const QMetaObject::Connection& connection : std::as_const(connections))
                QObject::disconnect(connection);
            limit.stop();
            // Once the runner is gone, so may be whatever waits on it: the wait is dropped.
            if (*runnerAlive)
                QTimer::singleShot(0, [waiting = waiting] { waiting.resume(); });
        }
    };
    std::shared_ptr<Wait> _wait;
};

} // namespace

SystemProcessRunner::SystemProcessRunner() = default;

SystemProcessRunner::~SystemProcessRunner() {
    *_alive = false;
    for (QProcess* process : _processes.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

QCoro::Task<ProcessRun> SystemProcessRunner::run(QString program, QStringList arguments,
                                                 Duration timeout) {
    const QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
    QPointer<QProcess> process = new QProcess(&_processes);
    process->setProgram(program);
#ifdef Q_OS_WIN
    // Qt's own quoting would not keep the double quotes inside name="…" arguments.
    process->setNativeArguments(windowsCommandLineArguments(arguments));
#else
    process->setArguments(arguments);
#endif
    process->start(QIODevice::ReadOnly);

    ProcessEnd end(process.data(), remainingTime(deadline), _alive);
    co_await end;
    if (!process)
        co_return ProcessRun{std::nullopt, QStringLiteral("the process was discarded")};
    if (process->error() == QProcess::FailedToStart) {
        const QString error = process->errorString();
        process->deleteLater();
        co_return ProcessRun{std::nullopt, error};
    }

    if (process->state() != QProcess::NotRunning) {
        release(process);
        co_return ProcessRun{
            std::nullopt,
            QStringLiteral("no answer within %1 ms")
                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count())};
    }
    if (process->exitStatus() == QProcess::CrashExit) {
        const QString error = process->errorString();
        process->deleteLater();
        co_return ProcessRun{std::nullopt, error};
    }

    ProcessResult result;
    result.exitCode = process->exitCode();
    result.standardOutput = decodeConsoleOutput(process->readAllStandardOutput());
    result.standardError = decodeConsoleOutput(process->readAllStandardError());
    process->deleteLater();
    co_return ProcessRun{std::move(result), QString()};
}

int SystemProcessRunner::runningCount() const {
    return int(_processes.findChildren<QProcess*>(Qt::FindDirectChildrenOnly).size());
}
