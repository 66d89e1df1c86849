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
    const auto n = static_cast<quint32>(bytes.size());
    QByteArray out;
    if (n < 0x80) {
        out.append(char(n));
    } else if (n < 0x4000) {
        out.append(char(0x80 | (n >> 8))).append(char(n & 0xFF));
    } else if (n < 0x200000) {
        out.append(char(0xC0 | (n >> 16))).append(char((n >> 8) & 0xFF)).append(char(n & 0xFF));
    } else {
        out.append(char(0xE0 | (n >> 24)))
            .append(char((n >> 16) & 0xFF))
            .append(char((n >> 8) & 0xFF))
            .append(char(n & 0xFF));
    }
    return out + bytes;
}

QByteArray FakeRouter::encodeSentence(const QStringList& words) {
    QByteArray out;
    for (const QString& word : words)
        out += encodeWord(word.toUtf8());
    return out.append('\0');
}

void FakeRouter::_accept() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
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
    peer.inbox += peer.socket->readAll();
    // Take every complete sentence off the front of the inbox (the client writes the
    // one- to three-byte prefixes only).
    for (;;) {
        QStringList words;
        qsizetype at = 0;
        bool complete = false;
        while (at < peer.inbox.size()) {
            const auto f = static_cast<quint8>(peer.inbox.at(at));
            qsizetype length = 0;
            int further = 0;
            if (f >= 0xC0) {
                length = f & 0x3F;
                further = 2;
            } else if (f >= 0x80) {
                length = f & 0x7F;
                further = 1;
            } else {
                length = f;
            }
            if (at + 1 + further > peer.inbox.size())
                break;
            for (int i = 1; i <= further; ++i)
                length = (length << 8) | static_cast<quint8>(peer.inbox.at(at + i));
            at += 1 + further;
            if (f == 0) {
                complete = true;
                break;
            }
            if (at + length > peer.inbox.size())
                break;
            words.append(QString::fromUtf8(peer.inbox.mid(at, length)));
            at += length;
        }
        if (!complete)
            return;
        peer.inbox.remove(0, at);
        peer.received.append(words);
        received.append(words);
        if (onSentence)
            onSentence(peer, words);
    }
}
