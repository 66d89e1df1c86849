#include "core/utils/one_shot_signal.h"

#include <QCoroSignal>

void OneShotSignal::complete() {
    if (_completed)
        return;
    _completed = true;
    emit completed();
}

QCoro::Task<bool> OneShotSignal::wait(Duration limit) {
    if (_completed)
        co_return true;
    // Rounded up, so a limit never ends before it has passed.
    const auto ms = limit < Duration::zero() ? std::chrono::milliseconds(-1)
                                             : std::chrono::ceil<std::chrono::milliseconds>(limit);
    co_await qCoro(this, &OneShotSignal::completed, ms);
    co_return _completed;
}
