#pragma once

#include "core/utils/duration.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>

// A one-shot signal: completes once, and a wait that starts after completion returns
// at once. Held through a shared pointer by whoever waits, so taking it away from
// the client while someone sleeps on it is safe.
class OneShotSignal : public QObject {
    Q_OBJECT
public:
    bool isPending() const { return !_completed; }
    void complete();
    // True when completed, false when `limit` passed first; a negative limit never expires.
    QCoro::Task<bool> wait(Duration limit);

signals:
    void completed();

private:
    bool _completed = false;
};
