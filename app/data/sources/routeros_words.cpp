#include "data/sources/routeros_words.h"

namespace RouterosWords {

bool appendLength(QByteArray& out, qint64 length) {
    if (length < 0 || length > maxFramedLength)
        return false;
    const auto n = static_cast<quint32>(length);
    if (n < 0x80) {
        out.append(char(n));
    } else if (n < 0x4000) {
        out.append(char((n >> 8) | 0x80));
        out.append(char(n & 0xFF));
    } else if (n < 0x200000) {
        out.append(char((n >> 16) | 0xC0));
        out.append(char((n >> 8) & 0xFF));
        out.append(char(n & 0xFF));
    } else if (n < 0x10000000) {
        out.append(char((n >> 24) | 0xE0));
        out.append(char((n >> 16) & 0xFF));
        out.append(char((n >> 8) & 0xFF));
        out.append(char(n & 0xFF));
    } else {
        out.append(char(0xF0));
        out.append(char((n >> 24) & 0xFF));
        out.append(char((n >> 16) & 0xFF));
        out.append(char((n >> 8) & 0xFF));
        out.append(char(n & 0xFF));
    }
    return true;
}

bool appendWord(QByteArray& out, QByteArrayView bytes) {
    if (!appendLength(out, bytes.size()))
        return false;
    out.append(bytes);
    return true;
}

QByteArray encodeLength(quint32 length) {
    QByteArray prefix;
    appendLength(prefix, length);
    return prefix;
}

QByteArray encodeWord(const QString& word) {
    QByteArray out;
    appendWord(out, word.toUtf8());
    return out;
}

QByteArray encodeSentence(const QStringList& words) {
    QByteArray out;
    for (const QString& word : words)
        appendWord(out, word.toUtf8());
    out.append('\0');
    return out;
}

} // namespace RouterosWords

void RouterosSentenceReader::feed(QByteArrayView bytes) {
    if (failed() || bytes.isEmpty())
        return;
    if (_pos > 0 && _pos == _buffer.size()) {
        _buffer.clear();
        _pos = 0;
    }
    _buffer.append(bytes);
    _decode();
}

std::optional<QStringList> RouterosSentenceReader::next() {
    if (_ready.isEmpty())
        return std::nullopt;
    return _ready.takeFirst();
}

void RouterosSentenceReader::_decode() {
    while (_pos < _buffer.size()) {
        const auto byte = [this](qsizetype i) { return quint32(quint8(_buffer.at(_pos + i))); };
        const quint32 first = byte(0);
        int prefix = 1;
        if (first >= 0xF8) {
            _error = Error::ReservedPrefix; // control bytes, never a length
            return;
        }
        if (first >= 0xF0)
            prefix = 5;
        else if (first >= 0xE0)
            prefix = 4;
        else if (first >= 0xC0)
            prefix = 3;
        else if (first >= 0x80)
            prefix = 2;
        if (_buffer.size() - _pos < prefix)
            break;
        qint64 length = 0;
        switch (prefix) {
        case 1:
            length = first;
            break;
        case 2:
            length = (first & 0x3F) << 8 | byte(1);
            break;
        case 3:
            length = (first & 0x1F) << 16 | byte(1) << 8 | byte(2);
            break;
        case 4:
            length = qint64(first & 0x0F) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
            break;
        default:
            length = qint64(byte(1)) << 24 | byte(2) << 16 | byte(3) << 8 | byte(4);
            break;
        }
        // Refused before anything is kept for it.
        if (length > _limits.maxWordLength) {
            _error = Error::WordTooLong;
            _announced = length;
            return;
        }
        if (_sentenceBytes + length > _limits.maxSentenceBytes) {
            _error = Error::SentenceTooLong;
            return;
        }
        if (_buffer.size() - _pos < prefix + length)
            break;
        if (length == 0) {
            _ready.append(std::exchange(_words, {}));
            _sentenceBytes = 0;
        } else {
            _words.append(QString::fromUtf8(_buffer.constData() + _pos + prefix, length));
            _sentenceBytes += length;
        }
        _pos += prefix + length;
    }
    // Keep only the unfinished word.
    if (_pos > 0) {
        _buffer.remove(0, _pos);
        _pos = 0;
    }
}

QString RouterosSentenceReader::errorText() const {
    switch (_error) {
    case Error::None:
        return {};
    case Error::ReservedPrefix:
        return QStringLiteral("reserved length prefix");
    case Error::WordTooLong:
        return QStringLiteral("word of %1 bytes announced").arg(_announced);
    case Error::SentenceTooLong:
        return QStringLiteral("sentence over %1 bytes").arg(_limits.maxSentenceBytes);
    }
    return {};
}
