/*
 * Plays the far end of an API connection on loopback. Each accepted socket gets its own peer and
 * sentence reader; arriving bytes are fed to that reader, and a completed sentence is recorded for
 * the peer and for the router before the test's callback sees it. Callbacks run inside socket
 * signals, so a test must let the event loop turn for anything to be answered.
 */
#include "fake_router.h"

#include <QHostAddress>

void FakeRouter::Peer::send(const QStringList& words) const {
    socket->write(encodeSentence(words));
}

void FakeRouter::Peer::sendRaw(const QByteArray& bytes) const {
    socket->write(bytes);
}

void FakeRouter::Peer::close() const {
    socket->flush();
    socket->disconnectFromHost();
}

FakeRouter::FakeRouter() {
    connect(&_server, &QTcpServer::newConnection, this, &FakeRouter::_accept);
    _server.listen(QHostAddress::LocalHost, 0);
}

void FakeRouter::answerCommands(QList<QStringList> reply) {
    onSentence = [reply](Peer& peer, const QStringList& sentence) {
        if (sentence.value(0) == QLatin1String("/login")) {
            peer.send({QStringLiteral("!done")});
            return;
        }
        for (const QStringList& words : reply)
            peer.send(words);
        peer.send({QStringLiteral("!done")});
    };
}

QByteArray FakeRouter::encodeWord(const QByteArray& bytes) {
    QByteArray out;
    RouterosWords::appendWord(out, bytes);
    return out;
}

QByteArray FakeRouter::encodeSentence(const QStringList& words) {
    return RouterosWords::encodeSentence(words);
}

void FakeRouter::_accept() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // Shared by the list and the read lambda, so the reference handed to callbacks stays valid
        // while the list grows.
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        peer->index = connections++;
        maxOpen = std::max(maxOpen, ++open);
        _peers.append(peer);
        connect(socket, &QTcpSocket::readyRead, this, [this, peer] { _read(*peer); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { --open; });
        if (onConnect)
            onConnect(*peer);
    }
}

void FakeRouter::_read(Peer& peer) {
    peer.reader.feed(peer.socket->readAll());
    // One read may bring several sentences, so the loop drains the reader.
    while (std::optional<QStringList> words = peer.reader.next()) {
        peer.received.append(*words);
        received.append(*words);
        if (onSentence)
            onSentence(peer, *words);
    }
}
