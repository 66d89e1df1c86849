#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The RouterOS API framing: a word is its UTF-8 bytes behind a length prefix of one to
// five bytes, a sentence is a list of words closed by a zero-length word.
namespace RouterosWords {

// The length prefix alone; every form up to five bytes.
QByteArray encodeLength(quint32 length);
QByteArray encodeWord(const QString& word);
QByteArray encodeSentence(const QStringList& words);

} // namespace RouterosWords

// Takes the bytes of a connection as they come and hands out whole sentences.
class RouterosSentenceReader {
public:
    // Words longer than this end the stream as malformed: nobody sends such words to
    // a router's API, and buffering them would let a peer eat the memory.
    explicit RouterosSentenceReader(quint32 maxWordLength = 1 << 20)
        : _maxWordLength(maxWordLength) {}

    void feed(const QByteArray& bytes) { _buffer.append(bytes); }
    // The next complete sentence, or absent while one is still incomplete (or on error).
    std::optional<QStringList> next();
    bool failed() const { return _failed; }
    QString error() const { return _error; }

private:
    // The length announced at the buffer's front, or absent while the prefix is incomplete.
    std::optional<quint32> _peekLength(int* prefixSize) const;

    QByteArray _buffer;
    QStringList _pending;
    quint32 _maxWordLength;
    bool _failed = false;
    QString _error;
};
