#include "data/sources/routeros_api_signal.h"

#include <QCoroSignal>

void RouterosApiSignal::complete() {
    if (_completed)
        return;
    _completed = true;
    emit completed();
}

QCoro::Task<bool> RouterosApiSignal::wait(Duration limit) {
    if (_completed)
        co_return true;
    // Rounded up, so a limit never ends before it has passed.
    const auto ms = limit < Duration::zero() ? std::chrono::milliseconds(-1)
                                             : std::chrono::ceil<std::chrono::milliseconds>(limit);
    co_await qCoro(this, &RouterosApiSignal::completed, ms);
    co_return _completed;
}
