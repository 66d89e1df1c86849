#pragma once

#include <QString>
#include <QStringList>

// Collects every message written through Qt's logging while it lives, so tests can
// check the exact debug-log lines (and that a secret never appears in them).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();
};
