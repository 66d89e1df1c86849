#pragma once

#include "core/utils/duration.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <optional>

// One plain-HTTP/1.1 request to the hotspot over its own TCP connection, read with bounded
// memory whatever the peer sends: the socket's buffer holds one piece at a time, the status
// line and headers have a cap of their own, the body stops at its cap, and one deadline
// covers the whole exchange. It ends exactly once, by emitting done().
class HotspotHttpExchange : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url; // http only
        QByteArray verb = "GET";
        QByteArray contentType; // of the payload, for a POST
        QByteArray payload;
    };
    struct Limits {
        Duration timeout;
        qint64 maxBodyBytes = 0;
        qint64 maxHeaderBytes = 64 * 1024;
        // Interim answers (100 Continue) before the real one; a peer that sends them without
        // end is cut off instead of keeping the reader busy until the deadline.
        int maxInterimAnswers = 8;
    };
    struct Answer {
        std::optional<QString> error; // set when no complete answer came
        int statusCode = 0;
        QByteArray contentType;
        QByteArray location;
        QByteArray body;
    };

    // How much the socket may hold before it is read.
    static constexpr qint64 kReadPiece = 64 * 1024;

    HotspotHttpExchange(Request request, Limits limits, QObject* parent = nullptr);
    ~HotspotHttpExchange() override;

    void start();
    bool isDone() const { return _done; }
    const Answer& answer() const { return _answer; }

signals:
    void done();

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Finished };

    void _onConnected();
    void _onReadable();
    void _onClosed();
    void _onError();
    void _finish(std::optional<QString> error);
    // Each consumes what it can from _buffer; false once the exchange has ended.
    bool _consume();
    bool _readHead();
    bool _readChunkSize();
    bool _appendBody(QByteArray piece);
    void _bodyComplete();

    Request _request;
    Limits _limits;
    QTcpSocket _socket;
    QTimer _deadline;
    Answer _answer;
    Stage _stage = Stage::Head;
    QByteArray _buffer; // unparsed bytes: never more than a piece plus a header line
    // How much of _buffer the search for the end of the head has already covered.
    qsizetype _headScanned = 0;
    int _interimAnswers = 0;
    qint64 _contentLength = -1;
    qint64 _chunkLeft = 0;
    bool _chunked = false;
    bool _done = false;
};
