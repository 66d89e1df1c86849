#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A port on 127.0.0.1 where connection attempts hang: the server never accepts and its
// one-place queue is already taken, so the kernel drops further SYNs (a router that
// does not answer, without leaving loopback).
class UnansweredPort {
public:
    UnansweredPort() {
        _server.setListenBacklogSize(0);
        _server.listen(QHostAddress::LocalHost, 0);
        _server.pauseAccepting();
        _filler.connectToHost(QHostAddress::LocalHost, _server.serverPort());
        _filler.waitForConnected(1000);
    }
    quint16 port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
    QTcpSocket _filler;
};
