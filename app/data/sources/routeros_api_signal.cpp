#include "data/sources/routeros_api_signal.h"

#include <QCoroSignal>

void RouterosApiSignal::complete() {
    if (_completed)
        return;
    _completed = true;
    emit completed();
}

QCoro::Task<bool> RouterosApiSignal::wait(std::chrono::milliseconds limit) {
    if (_completed)
        co_return true;
    co_await qCoro(this, &RouterosApiSignal::completed, limit);
    co_return _completed;
}
