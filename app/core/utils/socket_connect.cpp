#include "core/utils/socket_connect.h"

#include "core/utils/socket_wait.h"

QCoro::Task<bool> connectWithin(QAbstractSocket* socket, QString host, quint16 port,
                                Duration limit) {
    const QDeadlineTimer deadline = preciseDeadline(limit);
    socket->connectToHost(host, port);
    // A failure may already be reported from inside connectToHost.
    while (socket->state() != QAbstractSocket::ConnectedState &&
           socket->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        SocketWait wait(socket, deadline.isForever() ? Duration(-1) : remainingOf(deadline));
        co_await wait;
    }
    co_return socket->state() == QAbstractSocket::ConnectedState;
}
