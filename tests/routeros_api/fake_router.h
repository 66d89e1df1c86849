#pragma once

#include "data/sources/routeros_words.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

// A RouterOS API peer on 127.0.0.1 (OS-assigned port) whose every answer is scripted,
// so tests can make it misbehave.
class FakeRouter : public QObject {
    Q_OBJECT
public:
    struct Peer {
        QTcpSocket* socket = nullptr;
        RouterosSentenceReader reader;
        QList<QStringList> received;
        int index = 0; // 0 for the first connection
        void send(const QStringList& words) const;
        void sendRaw(const QByteArray& bytes) const;
        void close() const;
    };
    using SentenceHandler = std::function<void(Peer&, const QStringList& sentence)>;
    using ConnectHandler = std::function<void(Peer&)>;

    FakeRouter();
    quint16 port() const { return _server.serverPort(); }

    // Accepts the plain login and answers every command with `reply`, then "!done".
    void answerCommands(QList<QStringList> reply);

    static QByteArray encodeWord(const QByteArray& bytes);
    static QByteArray encodeSentence(const QStringList& words);

    SentenceHandler onSentence;
    ConnectHandler onConnect;

    QList<QStringList> received; // every sentence of every connection, in order
    int connections = 0;
    int open = 0;
    int maxOpen = 0;

private:
    void _accept();
    void _read(Peer& peer);

    QTcpServer _server;
    QList<std::shared_ptr<Peer>> _peers;
};
