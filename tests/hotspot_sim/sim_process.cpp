/*
 * Drives the simulator program as a child process: start() leaves it running and learns its ports
 * from its output, run() waits for its exit code, and the destructor kills what still runs.
 */
#include "sim_process.h"

#include <QRegularExpression>
#include <QTest>

SimProcess::~SimProcess() {
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(3000);
    }
}

bool SimProcess::start(const QStringList& arguments) {
    _process.start(QStringLiteral(HOTSPOT_SIM_PROGRAM), arguments);
    if (!_process.waitForStarted(5000))
        return false;
    static const QRegularExpression ready(
        QStringLiteral(R"(hotspot_sim: http://127\.0\.0\.1:(\d+) api 127\.0\.0\.1:(\d+))"));
    QRegularExpressionMatch match;
    // The line can arrive in pieces, so output is gathered before matching. An exit also ends the
    // wait, and the match then decides.
    const bool seen = QTest::qWaitFor(
        [&] {
            _output += QString::fromUtf8(_process.readAllStandardOutput());
            match = ready.match(_output);
            return match.hasMatch() || _process.state() == QProcess::NotRunning;
        },
        5000);
    if (!seen || !match.hasMatch())
        return false;
    // A number above 65535 converts to 0 and fails the start.
    _httpPort = match.captured(1).toUShort();
    _apiPort = match.captured(2).toUShort();
    return _httpPort != 0 && _apiPort != 0;
}

int SimProcess::run(const QStringList& arguments) {
    _process.start(QStringLiteral(HOTSPOT_SIM_PROGRAM), arguments);
    if (!_process.waitForFinished(5000))
        return -1;
    _output = QString::fromUtf8(_process.readAllStandardOutput());
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}
