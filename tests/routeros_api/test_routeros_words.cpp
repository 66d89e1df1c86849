// The RouterOS word codec that the client, the simulator and the test peers share.
#include "data/sources/routeros_words.h"

#include <QTest>

using Error = RouterosSentenceReader::Error;

// Qt Test runs each private slot as a test and pairs a slot with its `_data` twin by name, running
// it once per row. The column names and types in the twin must match the `QFETCH` lines, or the
// test aborts at run time.
class TestRouterosWords : public QObject {
    Q_OBJECT
private slots:
    // Every prefix form, written in the shortest form and read back.
    void lengthPrefix_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QByteArray>("prefix");
        // The rows sit on both sides of each switch between forms: 127 fits one byte, 128 needs
        // two. Rows whose prefix contains a zero byte pass an explicit size, because `QByteArray`
        // would otherwise stop at the first zero.
        QTest::newRow("0") << qint64(0) << QByteArray(1, '\0');
        QTest::newRow("127") << qint64(127) << QByteArray("\x7F");
        QTest::newRow("128") << qint64(128) << QByteArray("\x80\x80");
        QTest::newRow("16383") << qint64(16383) << QByteArray("\xBF\xFF");
        QTest::newRow("16384") << qint64(16384) << QByteArray("\xC0\x40\x00", 3);
        QTest::newRow("0x1FFFFF") << qint64(0x1FFFFF) << QByteArray("\xDF\xFF\xFF");
        QTest::newRow("0x200000") << qint64(0x200000) << QByteArray("\xE0\x20\x00\x00", 4);
        QTest::newRow("0xFFFFFFF") << qint64(0xFFFFFFF) << QByteArray("\xEF\xFF\xFF\xFF");
        QTest::newRow("0x10000000") << qint64(0x10000000) << QByteArray("\xF0\x10\x00\x00\x00", 5);
        QTest::newRow("0xFFFFFFFF") << qint64(0xFFFFFFFF) << QByteArray("\xF0\xFF\xFF\xFF\xFF");
    }
    void lengthPrefix() {
        QFETCH(qint64, length);
        QFETCH(QByteArray, prefix);
        // Starting with a byte already in the buffer shows that the prefix is appended and does
        // not overwrite.
        QByteArray out = "x";
        QVERIFY(RouterosWords::appendLength(out, length));
        QCOMPARE(out, "x" + prefix);
        // The reader takes the same prefix back (with limits that admit the length).
        if (length > 0 && length <= 0x200000) {
            // The 0x200000 row equals both limits, so it passes only if they are inclusive and the
            // prefix bytes are not counted. Length 0 is left out because a zero-length word ends a
            // sentence; longer rows check the encoding only.
            RouterosSentenceReader reader(
                {.maxWordLength = 0x200000, .maxSentenceBytes = 0x200000});
            reader.feed(prefix + QByteArray(qsizetype(length), 'a') + QByteArray(1, '\0'));
            const std::optional<QStringList> sentence = reader.next();
            QVERIFY(sentence);
            QCOMPARE(sentence->size(), 1);
            QCOMPARE(sentence->first().size(), qsizetype(length));
        }
    }

    void lengthsNoFormCarriesAreRefused() {
        QByteArray out = "x";
        // This is one more than 0xFFFFFFFF, the largest length the five-byte form holds. A refused
        // length must leave the buffer as it was.
        QVERIFY(!RouterosWords::appendLength(out, 0x100000000LL));
        QVERIFY(!RouterosWords::appendLength(out, -1));
        QCOMPARE(out, QByteArray("x"));
    }

    void readerTakesSentencesInPieces() {
        // "é" is two bytes: the prefix counts bytes, not characters.
        QCOMPARE(RouterosWords::encodeWord(QStringLiteral("café=")).at(0), char(6));
        // The 300-character word has a two-byte prefix, so feeding single bytes splits the prefix
        // as well as the text. The last sentence spends five prefix bytes on length 2: the reader
        // must accept forms longer than needed.
        const QByteArray bytes = RouterosWords::encodeSentence(
                                     {QStringLiteral("/login"), QStringLiteral("=name=café")}) +
                                 RouterosWords::encodeSentence({}) +
                                 RouterosWords::encodeSentence({QString(300, QLatin1Char('x'))}) +
                                 QByteArray("\xF0\x00\x00\x00\x02ok\x00", 8); // the five-byte form
        RouterosSentenceReader reader;
        QList<QStringList> sentences;
        for (const char byte : bytes) {
            // The view covers only the loop variable, so the reader has to keep its own copy of
            // unfinished input.
            reader.feed(QByteArrayView(&byte, 1));
            // An empty sentence comes back as an engaged optional holding an empty list, so it
            // does not end this loop; only an empty optional does.
            while (std::optional<QStringList> sentence = reader.next())
                sentences.append(*sentence);
        }
        QVERIFY(!reader.failed());
        QVERIFY(!reader.inSentence());
        QCOMPARE(sentences.size(), 4);
        QCOMPARE(sentences.at(0),
                 (QStringList{QStringLiteral("/login"), QStringLiteral("=name=café")}));
        QVERIFY(sentences.at(1).isEmpty());
        QCOMPARE(sentences.at(2).first().size(), 300);
        QCOMPARE(sentences.at(3), QStringList{QStringLiteral("ok")});
    }

    void invalidUtf8BecomesReplacementCharacters() {
        RouterosSentenceReader reader;
        // Each of the two bad bytes becomes one U+FFFD, and the valid "ok" after them survives.
        reader.feed(QByteArray("\x04\xFF\xFEok\x00", 6));
        QCOMPARE(reader.next(),
                 std::optional<QStringList>(QStringList{QStringLiteral("\uFFFD\uFFFDok")}));
    }

    // A malformed stream is refused as soon as its prefix is read, before the word's
    // bytes are waited for or kept.
    void malformedStreams_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("inSentence"); // a half sentence is still held
        // No terminator follows this word, so each row begins inside an open sentence.
        const QByteArray start = RouterosWords::encodeWord(QStringLiteral("!re"));
        // The prefix 0x84 0x01 decodes to 0x401, or 1025, one over the word limit of 1024.
        QTest::newRow("word over the limit")
            << start + QByteArray("\x84\x01", 2) << int(Error::WordTooLong) << true;
        QTest::newRow("four-byte form, 256 MiB")
            << start + QByteArray("\xEF\xFF\xFF\xFF", 4) << int(Error::WordTooLong) << true;
        QTest::newRow("control byte")
            << start + QByteArray("\xF8") << int(Error::ReservedPrefix) << true;
        // Each word fits by itself, but 3 + 900 + 200 = 1103 bytes exceeds the sentence limit of
        // 1024.
        QTest::newRow("sentence over the limit")
            << start + RouterosWords::encodeWord(QString(900, 'x')) +
                   RouterosWords::encodeWord(QString(200, 'y'))
            << int(Error::SentenceTooLong) << true;
        // The prefix promises 16 bytes and only 6 arrive, so the reader just waits for more.
        QTest::newRow("half a word is no error")
            << start + QByteArray("\x10=user=") << int(Error::None) << true;
    }
    void malformedStreams() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QFETCH(bool, inSentence);
        RouterosSentenceReader reader({.maxWordLength = 1024, .maxSentenceBytes = 1024});
        reader.feed(bytes);
        // An empty result means either an unfinished sentence or a failure; `error()` tells them
        // apart.
        QVERIFY(!reader.next());
        QCOMPARE(int(reader.error()), error);
        QCOMPARE(reader.failed(), error != int(Error::None));
        QCOMPARE(reader.inSentence(), inSentence);
        if (reader.failed()) {
            QVERIFY(!reader.errorText().isEmpty());
            // A zero byte would normally complete the held "!re" sentence, so getting nothing back
            // proves that the error sticks.
            reader.feed(QByteArray(1, '\0')); // nothing more is read after an error
            QVERIFY(!reader.next());
        }
    }
};

QTEST_GUILESS_MAIN(TestRouterosWords)
#include "test_routeros_words.moc"
