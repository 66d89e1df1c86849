#include "data/sources/routeros_api_socket.h"

#include "data/sources/routeros_api_signal.h"

#include <memory>

QCoro::Task<bool> connectWithin(QAbstractSocket* socket, QString host, quint16 port,
                                Duration limit) {
    auto settled = std::make_shared<RouterosApiSignal>();
    // Registered before connecting: a failure may be reported from inside connectToHost.
    const auto onConnected = QObject::connect(socket, &QAbstractSocket::connected, settled.get(),
                                              &RouterosApiSignal::complete);
    const auto onError = QObject::connect(socket, &QAbstractSocket::errorOccurred, settled.get(),
                                          &RouterosApiSignal::complete);
    socket->connectToHost(host, port);
    co_await settled->wait(limit);
    QObject::disconnect(onConnected);
    QObject::disconnect(onError);
    co_return socket->state() == QAbstractSocket::ConnectedState;
}
