#include "core/utils/socket_connect.h"

#include "core/utils/one_shot_signal.h"

#include <memory>

QCoro::Task<bool> connectWithin(QAbstractSocket* socket, QString host, quint16 port,
                                Duration limit) {
    auto settled = std::make_shared<OneShotSignal>();
    // Registered before connecting: a failure may be reported from inside connectToHost.
    const auto onConnected = QObject::connect(socket, &QAbstractSocket::connected, settled.get(),
                                              &OneShotSignal::complete);
    const auto onError = QObject::connect(socket, &QAbstractSocket::errorOccurred, settled.get(),
                                          &OneShotSignal::complete);
    socket->connectToHost(host, port);
    co_await settled->wait(limit);
    QObject::disconnect(onConnected);
    QObject::disconnect(onError);
    co_return socket->state() == QAbstractSocket::ConnectedState;
}
