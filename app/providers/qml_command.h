#pragma once

#include "providers/command_result.h"

#include <QCoroTask>
#include <QVariant>

// A command's result as QML's task value (a commandResult).
inline QCoro::Task<QVariant> forQml(QCoro::Task<CommandResult> command) {
    co_return QVariant::fromValue(co_await command);
}
