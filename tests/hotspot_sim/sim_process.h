#pragma once

#include <QProcess>
#include <QStringList>

// The hotspot_sim program, started for a test and stopped with it.
class SimProcess {
public:
    ~SimProcess();
    // Starts the program and waits for the line that names its ports.
    bool start(const QStringList& arguments);
    // Runs the program to its end (for arguments it refuses); its exit code, -1 on time-out.
    int run(const QStringList& arguments);
    quint16 httpPort() const { return _httpPort; }
    quint16 apiPort() const { return _apiPort; }
    QString output() const { return _output; }
    // What the program wrote to its error output so far.
    QString errors() {
        _errors += QString::fromUtf8(_process.readAllStandardError());
        return _errors;
    }

private:
    QProcess _process;
    QString _output;
    QString _errors;
    quint16 _httpPort = 0;
    quint16 _apiPort = 0;
};
