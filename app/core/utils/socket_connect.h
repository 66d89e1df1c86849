#pragma once

#include "core/utils/duration.h"

#include <QAbstractSocket>
#include <QString>

#include <QCoroTask>

// Opens `socket` towards host:port and waits until it is connected, has failed, or
// `limit` has passed; true only when connected. Unlike a plain wait for "connected",
// a refused or unreachable peer ends the wait at once. On failure the socket's
// error() tells which: no error (or SocketTimeoutError) means the limit passed.
QCoro::Task<bool> connectWithin(QAbstractSocket* socket, QString host, quint16 port,
                                Duration limit);
