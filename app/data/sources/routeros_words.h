#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The RouterOS API framing: a word is its UTF-8 bytes behind a length prefix of one to
// five bytes (big-endian, the top bits of the first byte give the form), a sentence is a
// list of words closed by a zero-length word. Shared by the client, the zone simulator
// and the test peers, so that all of them speak exactly the same framing.
namespace RouterosWords {

// The longest word the five-byte form can announce.
inline constexpr qint64 maxFramedLength = 0xFFFFFFFFLL;

// Appends the prefix for `length` in its shortest form; false, with nothing appended,
// for a length no form can carry.
bool appendLength(QByteArray& out, qint64 length);
// Appends the framed word; false, with nothing appended, when it cannot be framed.
bool appendWord(QByteArray& out, QByteArrayView bytes);
QByteArray encodeLength(quint32 length);
QByteArray encodeWord(const QString& word);
// The words and the terminator.
QByteArray encodeSentence(const QStringList& words);

} // namespace RouterosWords

// Takes the bytes of a connection as they come and hands out whole sentences. Words are
// decoded as soon as they are complete, so only one unfinished word is ever held raw;
// malformed UTF-8 becomes U+FFFD. A prefix the protocol reserves, a word above the word
// limit or a sentence above the sentence limit ends the stream as malformed.
class RouterosSentenceReader {
public:
    enum class Error { None, ReservedPrefix, WordTooLong, SentenceTooLong };
    struct Limits {
        qint64 maxWordLength = 1 << 20;
        qint64 maxSentenceBytes = 4 << 20; // bytes of the words of one sentence
    };

    RouterosSentenceReader() = default;
    explicit RouterosSentenceReader(Limits limits) : _limits(limits) {}

    void feed(QByteArrayView bytes);
    // The next complete sentence, or absent while none is complete (or after an error).
    std::optional<QStringList> next();
    bool hasSentence() const { return !_ready.isEmpty(); }
    // True while a sentence has begun and not ended: words or bytes of it are held.
    bool inSentence() const { return !_words.isEmpty() || _pos < _buffer.size(); }
    bool failed() const { return _error != Error::None; }
    Error error() const { return _error; }
    QString errorText() const;

private:
    void _decode();

    Limits _limits;
    QByteArray _buffer; // bytes of the unfinished word from _pos on
    qsizetype _pos = 0;
    QStringList _words;        // of the unfinished sentence
    qint64 _sentenceBytes = 0; // of _words
    QList<QStringList> _ready; // complete sentences not taken yet
    Error _error = Error::None;
    qint64 _announced = 0; // length of the word refused for its size
};
