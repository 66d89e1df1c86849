/*
 * Encodes words and sentences for the API stream and cuts incoming bytes back into sentences. The
 * reader collects words across feeds until a zero-length word closes the sentence. A word over the
 * limit puts it into a failed state that it does not leave.
 */
#include "routeros_words.h"

namespace RouterosWords {

// The leading bits of the first byte tell how many bytes the prefix has, and the rest is the
// length, high byte first. 300 is 0x012C and becomes 0x81 0x2C.
QByteArray encodeLength(quint32 length) {
    QByteArray prefix;
    if (length < 0x80) {
        prefix.append(char(length));
    } else if (length < 0x4000) {
        prefix.append(char((length >> 8) | 0x80));
        prefix.append(char(length & 0xFF));
    } else if (length < 0x200000) {
        prefix.append(char((length >> 16) | 0xC0));
        prefix.append(char((length >> 8) & 0xFF));
        prefix.append(char(length & 0xFF));
    } else if (length < 0x10000000) {
        prefix.append(char((length >> 24) | 0xE0));
        prefix.append(char((length >> 16) & 0xFF));
        prefix.append(char((length >> 8) & 0xFF));
        prefix.append(char(length & 0xFF));
    } else {
        prefix.append(char(0xF0));
        prefix.append(char((length >> 24) & 0xFF));
        prefix.append(char((length >> 16) & 0xFF));
        prefix.append(char((length >> 8) & 0xFF));
        prefix.append(char(length & 0xFF));
    }
    return prefix;
}

QByteArray encodeWord(const QString& word) {
    const QByteArray bytes = word.toUtf8();
    // Counts UTF-8 bytes, not characters: "é" has length 2.
    return encodeLength(quint32(bytes.size())) + bytes;
}

QByteArray encodeSentence(const QStringList& words) {
    QByteArray out;
    for (const QString& word : words)
        out += encodeWord(word);
    // This zero byte is the closing zero-length word. An empty string among the words would encode
    // the same way and end the sentence early.
    out.append('\0');
    return out;
}

} // namespace RouterosWords

// Consumes nothing, so it can be repeated when more bytes arrive; prefixSize is set only on
// success.
std::optional<quint32> RouterosSentenceReader::_peekLength(int* prefixSize) const {
    if (_buffer.isEmpty())
        return std::nullopt;
    const auto byte = [this](int i) { return quint32(quint8(_buffer.at(i))); };
    const quint32 first = byte(0);
    int size = 1;
    quint32 length = 0;
    if (first < 0x80) {
        length = first;
    } else if (first < 0xC0) {
        size = 2;
    } else if (first < 0xE0) {
        size = 3;
    } else if (first < 0xF0) {
        size = 4;
    } else {
        size = 5;
    }
    if (_buffer.size() < size)
        return std::nullopt;
    switch (size) {
    case 2:
        // Masks off the marker bits: 0x81 0x2C gives 1 << 8 | 0x2C, which is 300.
        length = (first & 0x3F) << 8 | byte(1);
        break;
    case 3:
        length = (first & 0x1F) << 16 | byte(1) << 8 | byte(2);
        break;
    case 4:
        length = (first & 0x0F) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        break;
    case 5:
        length = byte(1) << 24 | byte(2) << 16 | byte(3) << 8 | byte(4);
        break;
    default:
        break;
    }
    *prefixSize = size;
    return length;
}

std::optional<QStringList> RouterosSentenceReader::next() {
    while (!_failed) {
        int prefixSize = 0;
        const std::optional<quint32> length = _peekLength(&prefixSize);
        if (!length)
            return std::nullopt;
        // Tested on the announced length, before waiting for the word's bytes, so an oversized
        // word is never collected.
        if (*length > _maxWordLength) {
            _failed = true;
            _error = QStringLiteral("word of %1 bytes announced").arg(*length);
            return std::nullopt;
        }
        // Added in 64 bits, so a length near the 32-bit limit cannot wrap around.
        if (quint64(_buffer.size()) < quint64(prefixSize) + *length)
            return std::nullopt;
        const QByteArray bytes = _buffer.mid(prefixSize, qsizetype(*length));
        _buffer.remove(0, prefixSize + qsizetype(*length));
        if (*length == 0) {
            QStringList sentence;
            // Hands over the words and leaves _pending empty for the next sentence. A lone
            // zero-length word gives an empty list.
            sentence.swap(_pending);
            return sentence;
        }
        _pending.append(QString::fromUtf8(bytes));
    }
    return std::nullopt;
}
