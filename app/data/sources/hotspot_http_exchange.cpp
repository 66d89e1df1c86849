#include "data/sources/hotspot_http_exchange.h"

#include <algorithm>
#include <chrono>

namespace {

// A chunk-size line is a hexadecimal number with optional extensions.
constexpr qsizetype kMaxChunkLine = 1024;

QByteArray headerValue(const QList<QByteArray>& lines, QByteArrayView name) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The head ends at the first empty line; bare line feeds are accepted as servers send them.
// Returns the end of the head's last line and sets `after` to the first byte past the empty
// line, or returns -1. The search starts at `from`: what came before was searched already.
qsizetype headEnd(const QByteArray& buffer, qsizetype from, qsizetype& after) {
    const qsizetype size = buffer.size();
    for (qsizetype lf = buffer.indexOf('\n', from); lf >= 0; lf = buffer.indexOf('\n', lf + 1)) {
        if (lf + 1 < size && buffer[lf + 1] == '\n') {
            after = lf + 2;
            return lf;
        }
        if (lf + 2 < size && buffer[lf + 1] == '\r' && buffer[lf + 2] == '\n') {
            after = lf + 3;
            return lf;
        }
    }
    return -1;
}

} // namespace

HotspotHttpExchange::HotspotHttpExchange(Request request, Limits limits, QObject* parent)
    : QObject(parent), _request(std::move(request)), _limits(limits) {
    _socket.setReadBufferSize(kReadPiece);
    _deadline.setSingleShot(true);
    connect(&_deadline, &QTimer::timeout, this, [this] {
        _finish(
            QStringLiteral("no complete answer within %1 ms")
                .arg(qint64(std::chrono::duration_cast<std::chrono::milliseconds>(_limits.timeout)
                                .count())));
    });
    connect(&_socket, &QTcpSocket::connected, this, &HotspotHttpExchange::_onConnected);
    connect(&_socket, &QTcpSocket::readyRead, this, &HotspotHttpExchange::_onReadable);
    connect(&_socket, &QTcpSocket::disconnected, this, &HotspotHttpExchange::_onClosed);
    connect(&_socket, &QTcpSocket::errorOccurred, this, &HotspotHttpExchange::_onError);
}

HotspotHttpExchange::~HotspotHttpExchange() {
    _socket.disconnect(this);
    _socket.abort();
}

void HotspotHttpExchange::start() {
    _deadline.start(std::chrono::duration_cast<std::chrono::milliseconds>(_limits.timeout));
    const quint16 port = quint16(_request.url.port(80));
    _socket.connectToHost(_request.url.host(), port);
}

void HotspotHttpExchange::_onConnected() {
    QByteArray target =
        _request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = _request.url.host(QUrl::FullyEncoded).toLatin1();
    if (_request.url.port() >= 0)
        host += ':' + QByteArray::number(_request.url.port());
    QByteArray head = _request.verb + ' ' + target + " HTTP/1.1\r\nHost: " + host +
                      "\r\nConnection: close\r\nAccept-Encoding: identity\r\n";
    if (!_request.payload.isEmpty() || _request.verb == "POST") {
        if (!_request.contentType.isEmpty())
            head += "Content-Type: " + _request.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(_request.payload.size()) + "\r\n";
    }
    head += "\r\n";
    _socket.write(head + _request.payload);
}

void HotspotHttpExchange::_onReadable() {
    while (!_done && _socket.bytesAvailable() > 0) {
        _buffer += _socket.read(kReadPiece);
        if (!_consume())
            return;
    }
}

void HotspotHttpExchange::_onClosed() {
    if (_done)
        return;
    _onReadable();
    if (_done)
        return;
    // Without a length, the body runs to the end of the connection.
    if (_stage == Stage::Body && _contentLength < 0 && !_chunked)
        _bodyComplete();
    else
        _finish(QStringLiteral("the connection closed before the answer was complete"));
}

void HotspotHttpExchange::_onError() {
    if (_done)
        return;
    if (_socket.error() == QAbstractSocket::RemoteHostClosedError)
        return _onClosed();
    _finish(_socket.errorString());
}

void HotspotHttpExchange::_finish(std::optional<QString> error) {
    if (_done)
        return;
    _done = true;
    _stage = Stage::Finished;
    _deadline.stop();
    _socket.disconnect(this);
    _socket.abort();
    _buffer.clear();
    if (error) {
        _answer = Answer();
        _answer.error = std::move(error);
    }
    // Queued: the waiting side may delete this exchange, never from inside its own slots.
    QMetaObject::invokeMethod(this, &HotspotHttpExchange::done, Qt::QueuedConnection);
}

bool HotspotHttpExchange::_consume() {
    while (!_done) {
        switch (_stage) {
        case Stage::Head:
            if (!_readHead())
                return !_done;
            break;
        case Stage::Body: {
            QByteArray piece = std::exchange(_buffer, QByteArray());
            if (_contentLength >= 0 && piece.size() > _contentLength - _answer.body.size())
                piece.truncate(_contentLength - _answer.body.size());
            if (!_appendBody(std::move(piece)))
                return false;
            if (_contentLength >= 0 && _answer.body.size() >= _contentLength)
                _bodyComplete();
            return !_done;
        }
        case Stage::ChunkSize:
            if (!_readChunkSize())
                return !_done;
            break;
        case Stage::ChunkData: {
            const qsizetype take = qsizetype(std::min<qint64>(_chunkLeft, _buffer.size()));
            if (take == 0)
                return true;
            if (!_appendBody(_buffer.left(take)))
                return false;
            _buffer.remove(0, take);
            _chunkLeft -= take;
            if (_chunkLeft == 0)
                _stage = Stage::ChunkEnd;
            break;
        }
        case Stage::ChunkEnd: {
            const qsizetype lf = _buffer.indexOf('\n');
            if (lf < 0) {
                if (_buffer.size() > 2)
                    _finish(QStringLiteral("malformed chunked body"));
                return !_done;
            }
            _buffer.remove(0, lf + 1);
            _stage = Stage::ChunkSize;
            break;
        }
        case Stage::Finished:
            return false;
        }
    }
    return false;
}

bool HotspotHttpExchange::_readHead() {
    qsizetype after = 0;
    // Only the new bytes, and the last ones before them that an empty line may begin in:
    // a head that arrives in small pieces is searched once, not once per piece.
    const qsizetype end = headEnd(_buffer, std::max<qsizetype>(0, _headScanned - 3), after);
    if (end < 0) {
        _headScanned = _buffer.size();
        if (_buffer.size() > _limits.maxHeaderBytes)
            _finish(QStringLiteral("headers longer than %1 bytes").arg(_limits.maxHeaderBytes));
        return false;
    }
    _headScanned = 0;
    if (end > _limits.maxHeaderBytes) {
        _finish(QStringLiteral("headers longer than %1 bytes").arg(_limits.maxHeaderBytes));
        return false;
    }
    QList<QByteArray> lines = _buffer.left(end).split('\n');
    _buffer.remove(0, after);
    const QList<QByteArray> status = lines.takeFirst().trimmed().split(' ');
    bool ok = false;
    const int code =
        status.size() >= 2 && status[0].startsWith("HTTP/1.") ? status[1].toInt(&ok) : 0;
    if (!ok || code < 100 || code > 999) {
        _finish(QStringLiteral("not an HTTP answer"));
        return false;
    }
    // An interim answer (100 Continue) is followed by the real one.
    if (code < 200) {
        if (++_interimAnswers > _limits.maxInterimAnswers) {
            _finish(QStringLiteral("more than %1 interim answers").arg(_limits.maxInterimAnswers));
            return false;
        }
        return true;
    }
    _answer.statusCode = code;
    _answer.contentType = headerValue(lines, "Content-Type");
    _answer.location = headerValue(lines, "Location");
    _chunked = headerValue(lines, "Transfer-Encoding").toLower().contains("chunked");
    const QByteArray length = headerValue(lines, "Content-Length");
    if (!_chunked && !length.isEmpty()) {
        _contentLength = length.toLongLong(&ok);
        if (!ok || _contentLength < 0) {
            _finish(QStringLiteral("malformed Content-Length"));
            return false;
        }
    }
    if (_request.verb == "HEAD" || code == 204 || code == 304 || _contentLength == 0) {
        _bodyComplete();
        return false;
    }
    if (_contentLength > _limits.maxBodyBytes) {
        _finish(QStringLiteral("body longer than %1 bytes").arg(_limits.maxBodyBytes));
        return false;
    }
    // Room for the whole body at once: growing by doubling would take twice the cap.
    _answer.body.reserve(qsizetype(_contentLength >= 0
                                       ? std::min(_contentLength, _limits.maxBodyBytes)
                                       : _limits.maxBodyBytes));
    _stage = _chunked ? Stage::ChunkSize : Stage::Body;
    return true;
}

bool HotspotHttpExchange::_readChunkSize() {
    const qsizetype lf = _buffer.indexOf('\n');
    if (lf < 0) {
        if (_buffer.size() > kMaxChunkLine)
            _finish(QStringLiteral("malformed chunked body"));
        return false;
    }
    QByteArray line = _buffer.left(lf).trimmed();
    _buffer.remove(0, lf + 1);
    if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
        line.truncate(semicolon);
    bool ok = false;
    const qint64 size = line.trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) {
        _finish(QStringLiteral("malformed chunked body"));
        return false;
    }
    if (size == 0) {
        // Trailers after the last chunk are not needed.
        _bodyComplete();
        return false;
    }
    if (size > _limits.maxBodyBytes - _answer.body.size()) {
        _finish(QStringLiteral("body longer than %1 bytes").arg(_limits.maxBodyBytes));
        return false;
    }
    _chunkLeft = size;
    _stage = Stage::ChunkData;
    return true;
}

bool HotspotHttpExchange::_appendBody(QByteArray piece) {
    if (piece.size() > _limits.maxBodyBytes - _answer.body.size()) {
        _finish(QStringLiteral("body longer than %1 bytes").arg(_limits.maxBodyBytes));
        return false;
    }
    _answer.body += piece;
    return true;
}

void HotspotHttpExchange::_bodyComplete() {
    _finish(std::nullopt);
}
