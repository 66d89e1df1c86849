#pragma once

#include "data/sources/routeros_words.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

// Local peers for the benchmarks, on 127.0.0.1 with an OS-assigned port. A peer that
// streams writes only while little is queued on its side, so the figures measure the
// reader's memory, not the peer's, and it stops at a safety cap whatever the reader does.

// An HTTP server that answers every request with one page, or with an answer without end:
// a body until the connection closes, chunks, headers, or interim "100 Continue" answers.
class BenchPageServer : public QObject {
public:
    enum class Endless { Body, Chunks, Headers, Interim };

    static BenchPageServer* page(QByteArray body, QObject* parent);
    static BenchPageServer* endless(qint64 safetyCap, QObject* parent,
                                    Endless what = Endless::Body);

    bool listen();
    QString gateway() const; // "127.0.0.1:<port>"
    qint64 bodyBytesSent() const { return _sent; }

private:
    BenchPageServer(QObject* parent) : QObject(parent) {}
    void _onConnection();
    void _onReadable(QTcpSocket* socket);
    void _feed(QTcpSocket* socket);

    QTcpServer _server;
    QByteArray _body;
    bool _endless = false;
    Endless _what = Endless::Body;
    qint64 _safetyCap = 0;
    qint64 _sent = 0;
    QHash<QTcpSocket*, std::shared_ptr<RouterosSentenceReader>> _readers;
};

// A RouterOS API peer: the n-th sentence it receives on a connection is answered with the
// n-th scripted answer (raw bytes, so an answer can announce any word length); after the
// last answer, or from the connection on, it may stream zero bytes without end.
class BenchApiServer : public QObject {
public:
    enum class Stream { Never, AfterLastAnswer, FromConnect };

    BenchApiServer(QList<QByteArray> answers, Stream stream, qint64 safetyCap, QObject* parent);

    bool listen();
    quint16 port() const { return _server.serverPort(); }
    qint64 streamedBytes() const { return _sent; }

    static QByteArray word(const QByteArray& bytes);
    static QByteArray sentence(const QList<QByteArray>& words);

private:
    void _onConnection();
    void _onReadable(QTcpSocket* socket);
    void _feed(QTcpSocket* socket);

    QTcpServer _server;
    QList<QByteArray> _answers;
    Stream _stream;
    qint64 _safetyCap;
    qint64 _sent = 0;
    QHash<QTcpSocket*, std::shared_ptr<RouterosSentenceReader>> _readers;
};
