/*
 * Drives the API client against a scripted router on loopback and checks the bytes, errors, log
 * entries and timing that result. Client and router share one thread, so a test starts a request
 * as a coroutine and then runs the event loop until its outcome is ready; both ends make progress
 * inside that loop. Exceptions are turned into plain outcome values, which lets a test compare
 * failures field by field. A test first scripts the router, then shortens the client's limits,
 * then overrides the limits it is about. The sections cover word framing, login and logging,
 * queries, and a client destroyed while requests wait.
 */
#include "data/sources/routeros_api_client.h"

#include "fake_router.h"
#include "log_capture.h"
#include "unanswered_port.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.0.1");
// login() searches both logs for this text to prove that it never leaks, so it must not be a word
// that a log entry could contain for another reason.
const QString kPassword = QStringLiteral("secret");
const QString kApiUser = QStringLiteral("vorla_wifi");
// 32 hexadecimal digits, hence 16 bytes. The answer below has 34 digits: a leading 00, then the 32
// digits of the MD5 digest.
const QString kChallenge = QStringLiteral("ebddd18775b5ebdd8cd9d62a8a13d0fe");
// md5(0x00 + "secret" + challenge bytes), worked out independently of the client.
const QString kChallengeAnswer = QStringLiteral("000fe000cbbe3199571840b580d28a7f3c");

// What became of one awaited task. Exactly one of value, error and otherError is set, and kind
// comes with error. For the fetch calls T is itself optional, so there are two levels: an outer
// value holding an empty inner one means that the exchange succeeded and found no row.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<QString> error; // RouterosApiException::message
    bool timeout = false;
    std::optional<RouterosApiException::Kind> kind;
    std::optional<QString> otherError; // any other exception's what()
};

// Awaits the task and stores its exception instead of letting it pass on. The API exception has
// its own handler, placed first so that the general one cannot take it and lose timeout and kind.
// The task is taken by value, so the coroutine owns it for as long as it is suspended.
template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const RouterosApiException& error) {
        outcome.error = error.message;
        outcome.timeout = error.timeout;
        outcome.kind = error.kind;
    } catch (const std::exception& error) {
        outcome.otherError = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

// Blocks the test but not the thread's events: waitFor spins a nested event loop until the task
// ends, and the router on this same thread answers from within that loop.
template <typename T> Outcome<T> run(QCoro::Task<T> task) {
    return QCoro::waitFor(capture(std::move(task)));
}

// Awaits two outcomes and returns them in argument order. QCoro tasks start when they are called,
// not when they are awaited, so both requests are already under way here and awaiting them in turn
// does not serialise them.
QCoro::Task<std::pair<Outcome<std::optional<RouterosRow>>, Outcome<std::optional<RouterosRow>>>>
both(QCoro::Task<Outcome<std::optional<RouterosRow>>> a,
     QCoro::Task<Outcome<std::optional<RouterosRow>>> b) {
    auto first = co_await std::move(a);
    auto second = co_await std::move(b);
    co_return std::pair{first, second};
}

// Flattens a row to name, value, name, value in the row's own order. An absent row and a row
// without properties both give an empty list, so a caller that must tell them apart has to check
// has_value as well.
QStringList rowAsList(const std::optional<RouterosRow>& row) {
    QStringList flat;
    if (row)
        for (const auto& [name, value] : row->properties())
            flat << name << value;
    return flat;
}

// A reply word made of `prefix` (raw length bytes) and `length` bytes of "=comment=xxx…".
QByteArray rawCommentWord(const QByteArray& prefix, qsizetype length) {
    // The nine bytes of the name part count towards length, so 256 leaves 247 filler bytes. The
    // length must be at least 9 and must agree with what the prefix announces; nothing here checks
    // either.
    QByteArray bytes = "=comment=";
    bytes += QByteArray(length - bytes.size(), 'x');
    return prefix + bytes;
}

} // namespace

class TestRouterosApiClient : public QObject {
    Q_OBJECT

private:
    // The router each test talks to; its port is set by the test.
    RouterosTarget _target;

    // Short limits so no test waits for real seconds.
    void shorten(RouterosApiClient& client, const FakeRouter& router) {
        // Call this before setting limits or a port of the test's own, because it overwrites them.
        // The exchange deadline is not touched here.
        _target.port = router.port();
        client.connectTimeout = 2s;
        client.readTimeout = 150ms;
        client.settlePause = 10ms;
        client.probeTimeout = 1s;
    }

    // Lets the system pick a free port, then stops listening on it. A connection to it is refused
    // at once, unlike one to an unanswered port, which has to run into a time limit.
    quint16 refusedPort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        const quint16 port = server.serverPort();
        server.close();
        return port;
    }

private slots:
    // Port 0 is a placeholder until shorten or the test itself fills in a real one, so each test
    // starts without the port of the test before.
    void init() { _target = {.host = kHost, .port = 0, .user = kApiUser, .password = kPassword}; }

    // ---- wire format ---------------------------------------------------------------

    void writeWordFramesByUtf8Length_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QByteArray>("prefix");
        // The explicit size is needed wherever a prefix holds a zero byte: without it QByteArray
        // would stop at that byte, and this prefix would be empty.
        QTest::newRow("empty") << QString() << QByteArray("\x00", 1);
        QTest::newRow("127 bytes") << QString(127, 'a') << QByteArray("\x7F");
        // The two-byte form is the length with 0x8000 added: 128 becomes 0x8080 and 16383 (0x3FFF)
        // becomes 0xBFFF. From 16384 on, three bytes are needed: 0x4000 plus 0xC00000 is 0xC04000.
        // The rows sit on both sides of each of these limits.
        QTest::newRow("128 bytes") << QString(128, 'a') << QByteArray("\x80\x80");
        QTest::newRow("16383 bytes") << QString(16383, 'a') << QByteArray("\xBF\xFF");
        QTest::newRow("16384 bytes") << QString(16384, 'a') << QByteArray("\xC0\x40\x00", 3);
        QTest::newRow("0x200000 bytes: four-byte form")
            << QString(0x200000, 'a') << QByteArray("\xE0\x20\x00\x00", 4);
        // The accented letter takes two bytes in UTF-8. Counting characters would announce 5 and
        // leave the last byte to be read as the next length.
        QTest::newRow("5 characters, 6 bytes") << QStringLiteral("héllo") << QByteArray("\x06");
    }
    void writeWordFramesByUtf8Length() {
        QFETCH(QString, word);
        QFETCH(QByteArray, prefix);
        // Existing content must survive: words are appended one after another to the same buffer.
        QByteArray buffer = "before";
        RouterosApiExchange::writeWord(buffer, word);
        QCOMPARE(buffer, QByteArray("before") + prefix + word.toUtf8());
    }

    void challengeResponse_data() {
        QTest::addColumn<QString>("challenge");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << kChallenge << kPassword << kChallengeAnswer;
        QTest::newRow("upper case") << kChallenge.toUpper() << kPassword << kChallengeAnswer;
        // A 33rd digit has no partner to form a byte with. It is dropped, and the next row shows
        // that this holds even when it is not hexadecimal, so neither changes the answer nor
        // raises an error.
        QTest::newRow("odd trailing digit ignored")
            << kChallenge + QLatin1Char('f') << kPassword << kChallengeAnswer;
        QTest::newRow("odd trailing non-digit ignored")
            << kChallenge + QLatin1Char('z') << kPassword << kChallengeAnswer;
        // The password is hashed as UTF-8, where this accented letter is two bytes; a Latin-1
        // conversion would give another digest.
        QTest::newRow("utf-8 password") << kChallenge << QStringLiteral("pässword")
                                        << QStringLiteral("006b196711cd3486c0f1a1413a31fe1406");
        QTest::newRow("empty password")
            << kChallenge << QString() << QStringLiteral("00ab898b5b6a82f601df91a56d31a72902");
    }
    void challengeResponse() {
        QFETCH(QString, challenge);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(RouterosApiExchange::challengeResponse(challenge, password), expected);
    }

    void hexToBytesRejectsNonHexPairs_data() {
        QTest::addColumn<QString>("hex");
        QTest::newRow("letters") << QStringLiteral("zz");
        QTest::newRow("second pair") << QStringLiteral("0a0g");
        // General number parsers take a sign or a leading blank, so "+f" and " f" could pass as
        // 15. A pair has to be two hexadecimal digits.
        QTest::newRow("sign") << QStringLiteral("+f");
        QTest::newRow("blank") << QStringLiteral(" f");
        // U+0661 is the Arabic-Indic digit one. Unicode classes it as a digit, so a check by
        // character class alone would let it through.
        QTest::newRow("non-ASCII digit") << QStringLiteral("\u0661f");
    }
    void hexToBytesRejectsNonHexPairs() {
        QFETCH(QString, hex);
        // The exception type matters: testConnection's malformed challenge row expects this
        // failure as a message in its result, not as a crash or a silent empty answer.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RouterosApiExchange::hexToBytes(hex));
    }

    // Prefix forms as the router may send them, including forms the client never writes.
    void readsEveryPrefixForm_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("valueLength");
        // 0x81 0x00 without its marker bit is 0x0100, so 256 bytes follow. The next three rows
        // announce the same 256 in three, four and five bytes, longer than needed, and must be
        // read just the same. The name part takes 9 of them, which leaves a value of 247.
        QTest::newRow("0x81 0x00") << rawCommentWord(QByteArray("\x81\x00", 2), 256) << 256 - 9;
        QTest::newRow("0xC0 0x01 0x00")
            << rawCommentWord(QByteArray("\xC0\x01\x00", 3), 256) << 256 - 9;
        QTest::newRow("0xE0 0x00 0x01 0x00")
            << rawCommentWord(QByteArray("\xE0\x00\x01\x00", 4), 256) << 256 - 9;
        QTest::newRow("0xF0 0x00 0x00 0x01 0x00")
            << rawCommentWord(QByteArray("\xF0\x00\x00\x01\x00", 5), 256) << 256 - 9;
        // 0x100000 is 1048576, the longest word accepted; cutShortReplyFailsTheExchange announces
        // one byte more and is refused.
        QTest::newRow("exactly 1 MiB")
            << rawCommentWord(QByteArray("\xE0\x10\x00\x00", 4), 1 << 20) << (1 << 20) - 9;
    }
    void readsEveryPrefixForm() {
        QFETCH(QByteArray, word);
        QFETCH(int, valueLength);
        FakeRouter router;
        router.onSentence = [word](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login")) {
                peer.send({QStringLiteral("!done")});
                return;
            }
            // Assembled by hand because send would choose the prefix itself. The closing zero byte
            // is an empty word, which ends the sentence; without it the row would never be
            // complete.
            peer.sendRaw(FakeRouter::encodeWord("!re") + FakeRouter::encodeWord("=name=alice") +
                         word + QByteArray(1, '\0'));
            peer.send({QStringLiteral("!done")});
        };
        RouterosApiClient client;
        shorten(client, router);
        client.readTimeout = 2s; // a megabyte on loopback arrives in many chunks
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        QVERIFY(outcome.value && outcome.value->has_value());
        QCOMPARE((*outcome.value)->value(QStringLiteral("comment"))->size(), valueLength);
    }

    void invalidUtf8BecomesReplacementCharacters() {
        FakeRouter router;
        router.onSentence = [](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login")) {
                peer.send({QStringLiteral("!done")});
                return;
            }
            // Neither 0xFF nor 0xFE can occur in UTF-8, so each becomes one U+FFFD and the valid
            // "ok" after them is kept. The row must not be dropped or the exchange failed over a
            // badly encoded comment.
            peer.sendRaw(FakeRouter::encodeWord("!re") + FakeRouter::encodeWord("=name=alice") +
                         FakeRouter::encodeWord("=comment=\xFF\xFEok") + QByteArray(1, '\0'));
            peer.send({QStringLiteral("!done")});
        };
        RouterosApiClient client;
        shorten(client, router);
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        QVERIFY(outcome.value && outcome.value->has_value());
        QCOMPARE((*outcome.value)->value(QStringLiteral("comment")),
                 QStringLiteral("\uFFFD\uFFFDok"));
    }

    // Only "!done" completes a reply: one cut short is a failed exchange, never the rows
    // received so far, and says whether the router fell silent or the reply broke.
    void cutShortReplyFailsTheExchange_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        const int timedOut = int(RouterosApiException::Kind::TimedOut);
        const int cut = int(RouterosApiException::Kind::Cut);
        const QString silent =
            QStringLiteral("Réponse du routeur incomplète : délai dépassé (silence)");
        const QString lost =
            QStringLiteral("Réponse du routeur interrompue : connexion perdue avant la fin");
        QTest::newRow("falls silent") << QByteArray() << false << timedOut << silent;
        // The prefix 0x10 announces 16 bytes and only 6 follow, so the reader is left waiting in
        // the middle of a word rather than between two sentences.
        QTest::newRow("half a word, then silence")
            << QByteArray("\x10=user=") << false << timedOut << silent;
        QTest::newRow("closes without !done") << QByteArray() << true << cut << lost;
        QTest::newRow("closes in mid-word") << QByteArray("\x10=user=") << true << cut << lost;
        // 0xE0100001 without its marker bits is 1048577, one above the accepted maximum. The
        // length alone is enough to refuse, so none of the announced bytes is sent.
        QTest::newRow("announces 1 MiB + 1")
            << QByteArray("\xE0\x10\x00\x01", 4) << false << cut
            << QStringLiteral("Réponse du routeur trop longue (word of 1048577 bytes announced)");
        // The largest length the four-byte form can carry: 0x0FFFFFFF, or 268435455. It must be
        // refused before any memory is set aside for it.
        QTest::newRow("announces 256 MiB")
            << QByteArray("\xEF\xFF\xFF\xFF", 4) << false << cut
            << QStringLiteral("Réponse du routeur trop longue (word of 268435455 bytes announced)");
        // First bytes from 0xF8 up are no lengths but reserved control bytes, so there is no
        // telling where the next word starts and the exchange cannot go on.
        QTest::newRow("control byte")
            << QByteArray("\xF8") << false << cut
            << QStringLiteral("Réponse du routeur illisible (reserved length prefix)");
    }
    void cutShortReplyFailsTheExchange() {
        QFETCH(QByteArray, tail);
        QFETCH(bool, closeAfter);
        QFETCH(int, kind);
        QFETCH(QString, error);
        FakeRouter router;
        router.onSentence = [tail, closeAfter](FakeRouter::Peer& peer,
                                               const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login")) {
                peer.send({QStringLiteral("!done")});
                return;
            }
            // A complete and matching row goes out first. If the client settled for what it had
            // received, this row would come back as a value and the test would notice.
            peer.send({QStringLiteral("!re"), QStringLiteral("=user=alice"),
                       QStringLiteral("=uptime=5m")});
            peer.sendRaw(tail);
            if (closeAfter)
                peer.close();
        };
        RouterosApiClient client;
        shorten(client, router);
        // The remaining rows end the stream or break it, so they should fail at once; those rows
        // get a limit of 2 s and must finish within 1 s, which no wait for silence could do.
        const bool waitsForSilence = kind == int(RouterosApiException::Kind::TimedOut);
        // Long enough that an ended stream answered without waiting is plain to see.
        client.readTimeout = waitsForSilence ? 150ms : 2s;
        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        const auto outcome = run(client.fetchActiveSession(_target, QStringLiteral("alice")));
        const auto elapsed = std::chrono::milliseconds(timer.elapsed());

        QVERIFY(!outcome.value);
        QCOMPARE(outcome.error, error);
        // No row of the table expects Rejected, so it serves as the substitute for a missing kind
        // and makes the comparison fail.
        QCOMPARE(int(outcome.kind.value_or(RouterosApiException::Kind::Rejected)), kind);
        QCOMPARE(outcome.timeout, waitsForSilence);
        QVERIFY(client.logDump().contains(
            QStringLiteral("[recv] phrase interrompue (timeout ou connexion perdue)")));
        // Counted, not just searched for: one failed exchange writes one entry to the debug log,
        // however many layers the error passes through.
        QCOMPARE(log.count(QStringLiteral("RouterosApiClient — échec /ip/hotspot/active/print")),
                 1);
        if (waitsForSilence)
            QVERIFY(elapsed >= client.readTimeout);
        else
            QVERIFY2(elapsed < 1s, "an ended stream or a refused length must not wait for data");

        // The client is free again for a good reply.
        router.answerCommands({{QStringLiteral("!re"), QStringLiteral("=user=alice")}});
        // The router looks up its callback for each sentence, so the new script applies to this
        // exchange, which must not be affected by the half reply before it.
        QVERIFY(run(client.fetchActiveSession(_target, QStringLiteral("alice"))).value);
    }

    // A reply that trickles in never falls silent, yet the exchange ends at its deadline.
    void drippedReplyEndsAtTheExchangeDeadline() {
        FakeRouter router;
        QTimer drip;
        // Becomes null by itself if the socket is deleted while the timer is still running, which
        // the timer's handler checks before it writes.
        QPointer<QTcpSocket> target;
        connect(&drip, &QTimer::timeout, this, [&] {
            if (target)
                target->write(QByteArray(1, 'x'));
        });
        router.onSentence = [&](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login")) {
                peer.send({QStringLiteral("!done")});
                return;
            }
            // Announces a word of 256 bytes that then arrives one byte every 20 ms. It would take
            // over 5 s to complete, so neither the end of the word nor 300 ms of silence can come
            // before the 600 ms deadline.
            peer.sendRaw(FakeRouter::encodeWord("!re") + QByteArray("\x81\x00", 2));
            target = peer.socket;
            drip.start(20);
        };
        RouterosApiClient client;
        shorten(client, router);
        // Must stay well above the drip interval and below the exchange deadline; otherwise the
        // silence limit could fire and the test would no longer be about the deadline.
        client.readTimeout = 300ms;
        client.exchangeTimeout = 600ms;
        QElapsedTimer timer;
        timer.start();
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        const auto elapsed = std::chrono::milliseconds(timer.elapsed());
        QCOMPARE(outcome.error, QStringLiteral("Réponse du routeur incomplète : délai dépassé "
                                               "(délai de l'échange dépassé)"));
        QCOMPARE(outcome.kind, RouterosApiException::Kind::TimedOut);
        // The lower bound shows that the steady bytes kept the exchange alive until the deadline,
        // the upper one that they could not prolong it much beyond.
        QVERIFY(elapsed >= client.exchangeTimeout);
        QVERIFY2(elapsed < 3s, qPrintable(QString::number(elapsed.count())));
    }

    // Rows beyond the cap make the reply a failure, not a truncated answer.
    void replyRowCap_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("accepted");
        // The cap is inclusive: exactly this many rows pass, and one more fails the whole reply.
        QTest::newRow("at the cap") << RouterosApiClient::maxReplyRows << true;
        QTest::newRow("one more") << RouterosApiClient::maxReplyRows + 1 << false;
    }
    void replyRowCap() {
        QFETCH(int, rows);
        QFETCH(bool, accepted);
        QList<QStringList> reply;
        for (int i = 0; i < rows; ++i)
            reply.append({QStringLiteral("!re"), QStringLiteral("=user=u%1").arg(i)});
        FakeRouter router;
        router.answerCommands(reply);
        RouterosApiClient client;
        shorten(client, router);
        client.readTimeout = 2s;
        // The user asked for is in the very first row. In the rejected case that row has long been
        // received, and still no answer may be built from it.
        const auto outcome = run(client.fetchActiveSession(_target, QStringLiteral("u0")));
        if (accepted) {
            QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
            QCOMPARE(rowAsList(*outcome.value), (QStringList{"user", "u0"}));
        } else {
            QCOMPARE(outcome.error, QStringLiteral("Réponse du routeur trop longue (plus de 1000 "
                                                   "lignes)"));
            QCOMPARE(outcome.kind, RouterosApiException::Kind::Cut);
        }
    }

    // The router's pauses before the login are never shorter than asked, whatever the
    // timer's own slack.
    void settlePauseNeverEndsEarly() {
        FakeRouter router;
        router.answerCommands({});
        QElapsedTimer sinceConnect;
        QList<qint64> pauses;
        router.onConnect = [&](FakeRouter::Peer&) { sinceConnect.start(); };
        // A copy of the scripted handler, taken before it is replaced. Calling router.onSentence
        // from inside the new one would call itself without end.
        const auto answer = router.onSentence;
        router.onSentence = [&](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login"))
                pauses.append(sinceConnect.nsecsElapsed());
            answer(peer, sentence);
        };
        RouterosApiClient client;
        shorten(client, router);
        client.settlePause = 40ms;
        // Timer slack varies from run to run, so a single exchange could pass by luck. Each one
        // opens its own connection and so adds one pause to the list.
        for (int i = 0; i < 10; ++i)
            QVERIFY(run(client.fetchUser(_target, QStringLiteral("a"))).value);
        QCOMPARE(pauses.size(), 10);
        // Exactly 40 ms with no tolerance, unlike the time limit tests, which allow for timers
        // that fire early: this pause is a guaranteed minimum.
        for (const qint64 pause : std::as_const(pauses))
            QVERIFY2(pause >= 40'000'000, qPrintable(QString::number(pause)));
    }

    // Bytes the router sends before the login (during the settling pause) are discarded.
    void settlePauseDiscardsEarlyBytes() {
        FakeRouter router;
        router.onConnect = [](FakeRouter::Peer& peer) {
            // Ten bytes: a complete !trap sentence, then a word that announces three bytes of
            // which two are sent. If they were kept, the login would be taken for refused, or the
            // half word would swallow the start of the real reply.
            peer.sendRaw(QByteArray("\x05!trap\x00\x03zzz", 10));
        };
        router.answerCommands({{QStringLiteral("!re"), QStringLiteral("=name=alice")}});
        RouterosApiClient client;
        shorten(client, router);
        // Long enough for the early bytes to arrive within the pause, which is the stretch this
        // test is about.
        client.settlePause = 100ms;
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
        QVERIFY(outcome.value && outcome.value->has_value());
    }

    // ---- session -------------------------------------------------------------------

    // A peer that floods the connection is cut off instead of filling the memory: the
    // login reply counts as not received.
    void floodingPeerIsCutOff() {
        FakeRouter router;
        router.onSentence = [](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) != QStringLiteral("/login"))
                return;
            const QByteArray word = FakeRouter::encodeWord("=x=y");
            QByteArray flood;
            // Each round adds five bytes, a length and "=x=y", until the total is just over the
            // cap. No empty word is ever sent, so the sentence never ends and the byte cap alone
            // can stop it.
            while (flood.size() <= RouterosApiClient::maxReplyBytes)
                flood += word;
            peer.sendRaw(flood);
        };
        RouterosApiClient client;
        shorten(client, router);
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("u")));
        QVERIFY(!outcome.value);
        QVERIFY(outcome.error);
        // The cut is reported like a router that did not answer, since no login reply was ever
        // completed.
        QVERIFY(outcome.timeout);
    }

    // Each row scripts what the router says to the first login and, if there is one, to the
    // second. It then states the error, one exact log entry and the number of login sentences
    // expected.
    void login_data() {
        QTest::addColumn<QStringList>("firstReply");   // empty: says nothing
        QTest::addColumn<QStringList>("secondReply");  // to the challenge answer
        QTest::addColumn<QByteArray>("rawAfterLogin"); // sent after the first reply
        QTest::addColumn<bool>("closeAfterLogin");
        QTest::addColumn<QString>("error"); // empty: logged in
        QTest::addColumn<bool>("timeout");
        QTest::addColumn<QString>("logEntry");
        QTest::addColumn<int>("loginSentences");

        const QString refusedHint =
            QStringLiteral(" (vérifiez identifiant/mot de passe dans Paramètres)");
        const QString noAnswer =
            QStringLiteral("Pas de réponse du routeur (délai dépassé — API RouterOS désactivée ou "
                           "mauvais port/adresse)");
        const QString noAnswerLog =
            QStringLiteral("[login] PAS DE RÉPONSE (délai dépassé ou connexion perdue)");

        QTest::newRow("plain login")
            << QStringList{"!done"} << QStringList{} << QByteArray() << false << QString() << false
            << QStringLiteral("[login] OK") << 1;
        // A !done carrying a challenge does not mean logged in: the client has to send a second
        // login with the MD5 answer, and the !done after that one is what counts.
        QTest::newRow("challenge login")
            << QStringList{"!done", "=ret=" + kChallenge} << QStringList{"!done"} << QByteArray()
            << false << QString() << false << QStringLiteral("[login] OK (challenge)") << 2;
        // This refusal carries a shorter hint than the refusals of a plain login, so it cannot
        // share refusedHint. The log entry checked is the one that shows the challenge was
        // received and answered.
        QTest::newRow("challenge answer refused")
            << QStringList{"!done", "=ret=" + kChallenge}
            << QStringList{"!trap", "=message=cannot log in"} << QByteArray() << false
            << QStringLiteral(
                   "Login API refusé : cannot log in (vérifiez identifiant/mot de passe)")
            << false
            << QStringLiteral("[login] défi reçu (") + kChallenge +
                   QStringLiteral("), envoi réponse MD5")
            << 2;
        QTest::newRow("trap with message")
            << QStringList{"!trap", "=message=invalid user name or password (6)"} << QStringList{}
            << QByteArray() << false
            << QStringLiteral("Login API refusé : invalid user name or password (6)") + refusedHint
            << false << QStringLiteral("[login] REFUSÉ : invalid user name or password (6)") << 1;
        // With no message to quote, the reply words themselves are shown, so the error is never
        // left without a cause.
        QTest::newRow("trap without message")
            << QStringList{"!trap"} << QStringList{} << QByteArray() << false
            << QStringLiteral("Login API refusé : !trap") + refusedHint << false
            << QStringLiteral("[login] REFUSÉ : !trap") << 1;
        // A message is enough to count as a refusal, even though no !trap comes with it.
        QTest::newRow("message without trap")
            << QStringList{"=message=busy"} << QStringList{} << QByteArray() << false
            << QStringLiteral("Login API refusé : busy") + refusedHint << false
            << QStringLiteral("[login] REFUSÉ : busy") << 1;
        QTest::newRow("other reply")
            << QStringList{"!re", "=x=y"} << QStringList{} << QByteArray() << false
            << QStringLiteral("Réponse inattendue du routeur : !trap") << false
            << QStringLiteral("[login] RÉPONSE INATTENDUE : !trap") << 1;
        QTest::newRow("silent router") << QStringList{} << QStringList{} << QByteArray() << false
                                       << noAnswer << true << noAnswerLog << 1;
        // At the login stage a closed connection, half a word and an impossible length all end in
        // the same message as silence. After the login these cases are told apart, as
        // cutShortReplyFailsTheExchange shows.
        QTest::newRow("closes after the login") << QStringList{} << QStringList{} << QByteArray()
                                                << true << noAnswer << true << noAnswerLog << 1;
        // Five bytes are announced and three sent, so the start of a !done must not be taken for
        // one.
        QTest::newRow("half a word") << QStringList{} << QStringList{} << QByteArray("\x05!do")
                                     << false << noAnswer << true << noAnswerLog << 1;
        QTest::newRow("huge length")
            << QStringList{} << QStringList{} << QByteArray("\xFF\xFF\xFF\xFF\xFF", 5) << false
            << noAnswer << true << noAnswerLog << 1;
    }
    void login() {
        QFETCH(QStringList, firstReply);
        QFETCH(QStringList, secondReply);
        QFETCH(QByteArray, rawAfterLogin);
        QFETCH(bool, closeAfterLogin);
        QFETCH(QString, error);
        QFETCH(bool, timeout);
        QFETCH(QString, logEntry);
        QFETCH(int, loginSentences);

        FakeRouter router;
        router.onSentence = [=](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) != QLatin1String("/login")) {
                peer.send({QStringLiteral("!re"), QStringLiteral("=name=alice")});
                peer.send({QStringLiteral("!done")});
                return;
            }
            // The router records a sentence before it calls this handler, so the count is already
            // 1 when the first login is being answered.
            const bool first = peer.received.size() == 1;
            if (first && !firstReply.isEmpty())
                peer.send(firstReply);
            if (!first && !secondReply.isEmpty())
                peer.send(secondReply);
            if (first)
                peer.sendRaw(rawAfterLogin);
            if (closeAfterLogin)
                peer.close();
        };
        RouterosApiClient client;
        shorten(client, router);
        LogCapture log;
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));

        // A standard exception of another type would mean that an inner failure got out without
        // being turned into an API error.
        QVERIFY(!outcome.otherError);
        if (error.isEmpty()) {
            QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
            QVERIFY(outcome.value && outcome.value->has_value());
        } else {
            QCOMPARE(outcome.error, error);
            QCOMPARE(outcome.timeout, timeout);
            QVERIFY(log.contains(QStringLiteral("[error] RouterosApiException: ") + error));
        }
        // Whole lines are compared. A substring search would find the plain login's entry inside
        // the one for the challenge login and could not tell them apart.
        QVERIFY2(client.logDump().split('\n').contains(logEntry), qPrintable(client.logDump()));

        QList<QStringList> logins;
        for (const QStringList& sentence : std::as_const(router.received))
            if (sentence.value(0) == QLatin1String("/login"))
                logins.append(sentence);
        // One login sentence for a plain login, two for a challenge. The first always offers the
        // password itself; the second replaces it with the computed response.
        QCOMPARE(logins.size(), loginSentences);
        QCOMPARE(logins.at(0),
                 (QStringList{"/login", "=name=" + kApiUser, "=password=" + kPassword}));
        if (loginSentences == 2)
            QCOMPARE(logins.at(1),
                     (QStringList{"/login", "=name=" + kApiUser, "=response=" + kChallengeAnswer}));

        // The password is sent, never written down.
        QVERIFY(client.logDump().contains(QStringLiteral("=password=<masqué>")));
        QVERIFY(!client.logDump().contains(kPassword));
        QVERIFY(!log.contains(kPassword));
    }

    void peerClosingDuringSettlePauseLosesLogin() {
        FakeRouter router;
        // Closing right after accepting makes the connection drop while the client is still
        // pausing, before it has sent its login. That is reported as a lost connection and not as
        // a timeout, in contrast to a router that closes once it has the login.
        router.onConnect = [](FakeRouter::Peer& peer) { peer.close(); };
        RouterosApiClient client;
        shorten(client, router);
        client.settlePause = 100ms;
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        QCOMPARE(outcome.error, QStringLiteral("Connexion perdue pendant le login"));
        QCOMPARE(outcome.timeout, false);
    }

    void unreachableRouter() {
        RouterosApiClient client;
        // No router and no shortened limits are needed, because a closed loopback port refuses at
        // once.
        _target.port = refusedPort();
        LogCapture log;
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        const QString target = kHost + ':' + QString::number(_target.port);
        QCOMPARE(outcome.error,
                 QStringLiteral("Routeur injoignable à ") + target +
                     QStringLiteral(" — vérifiez l'adresse, que cet ordinateur est sur le WiFi du "
                                    "routeur et que le service API RouterOS est activé (cause : "
                                    "Connection refused)"));
        QCOMPARE(outcome.timeout, true);
        // A refusal proves that the machine is there but the service is not, so it has its own
        // kind; silentConnectTimesOut expects Unreachable instead. The timeout flag is true in
        // both cases and cannot be used to tell them apart.
        QCOMPARE(outcome.kind, RouterosApiException::Kind::ServiceRefused);
        const QStringList entries = client.logDump().split('\n');
        // The order is part of what is checked: the attempt, then the cause of the failure, then
        // the exception built from it.
        QCOMPARE(entries.value(0),
                 QStringLiteral("[connect] TCP vers ") + target + QStringLiteral("…"));
        QCOMPARE(entries.value(1), QStringLiteral("[connect] ÉCHEC : Connection refused"));
        QVERIFY(entries.value(2).startsWith(
            QStringLiteral("[error] RouterosApiException: Routeur injoignable")));
        // One debug-log line carrying the whole exchange log.
        QCOMPARE(log.count(QStringLiteral("RouterosApiClient — échec /ip/hotspot/user/print sur ") +
                           target + '\n' + client.logDump()),
                 1);
    }

    void silentConnectTimesOut() {
        UnansweredPort silent;
        RouterosApiClient client;
        _target.port = silent.port();
        // Only the connect limit is shortened, as the exchange never gets far enough for the
        // others to matter.
        client.connectTimeout = 200ms;
        QElapsedTimer timer;
        timer.start();
        const auto outcome = run(client.fetchUser(_target, QStringLiteral("alice")));
        QVERIFY2(timer.elapsed() >= 180,
                 qPrintable(QString::number(timer.elapsed()))); // coarse timers may fire 5% early
        QVERIFY(outcome.error);
        QVERIFY(outcome.error->startsWith(QStringLiteral("Routeur injoignable à ")));
        QVERIFY(outcome.error->endsWith(QStringLiteral("(cause : Socket operation timed out)")));
        QCOMPARE(outcome.timeout, true);
        QCOMPARE(outcome.kind, RouterosApiException::Kind::Unreachable);
    }

    void logKeepsTheLatestSixtyEntries() {
        FakeRouter router;
        router.answerCommands({});
        RouterosApiClient client;
        shorten(client, router);
        QCOMPARE(client.logDump(), QString());
        // Six entries per exchange: 11 exchanges make 66.
        for (int i = 0; i <= 10; ++i) {
            const auto outcome = run(
                client.fetchActiveSessionByAddress(_target, QStringLiteral("10.0.0.%1").arg(i)));
            // The outer value shows that the exchange worked, the empty inner one that the router
            // had no row to give.
            QVERIFY(outcome.value && !outcome.value->has_value());
        }
        const QStringList entries = client.logDump().split('\n');
        QCOMPARE(entries.size(), 60);
        // Six entries over the bound are exactly those of the first exchange, the one for
        // 10.0.0.0. The oldest entry left is therefore the connect line of the second.
        QVERIFY(entries.first().startsWith(QStringLiteral("[connect] TCP vers ")));
        QVERIFY(!client.logDump().contains(QStringLiteral("?address=10.0.0.0")));
        QVERIFY(client.logDump().contains(QStringLiteral("?address=10.0.0.1")));
        QCOMPARE(entries.last(), QStringLiteral("[recv] !done"));
    }

    // A router's long words do not make the log grow: each entry is cut to its bound.
    void logEntriesAreBounded() {
        FakeRouter router;
        // One row has a single overlong word, the other several, so the bound must hold for the
        // joined entry and not just for each word in it.
        router.answerCommands(
            {{QStringLiteral("!re"), QStringLiteral("=comment=") + QString(10000, 'c')},
             {QStringLiteral("!re"), QString(3000, 'w'), QString(3000, 'v')}});
        RouterosApiClient client;
        shorten(client, router);
        // Neither row names the user asked for, so no row is found, but the exchange itself
        // succeeds; what is tested here is the outer value.
        QVERIFY(run(client.fetchUser(_target, QStringLiteral("a"))).value);
        const QStringList entries = client.logDump().split('\n');
        // Makes sure there are entries to measure, as the loop below would also pass on a nearly
        // empty log.
        QVERIFY(entries.size() >= 6);
        for (const QString& entry : entries)
            QVERIFY2(entry.size() <= 256, qPrintable(entry.left(40)));
        // Cutting an entry must keep its beginning, which is what tells a reader which sentence it
        // was.
        QVERIFY(client.logDump().contains(QStringLiteral("[recv] !re, =comment=ccc")));
    }

    // Two exchanges started together: one connection after the other, never interleaved,
    // and a failed exchange frees the client for the next.
    void exchangesRunOneAfterAnother() {
        FakeRouter router;
        QList<int> commandPeers;
        router.onSentence = [&](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login")) {
                peer.send({QStringLiteral("!done")});
                return;
            }
            commandPeers.append(peer.index);
            // The first connection gets a trap and no !done after it. The client must still report
            // the trap's own message and then let the second exchange begin.
            if (peer.index == 0) {
                peer.send({QStringLiteral("!trap"), QStringLiteral("=message=no such command")});
                return;
            }
            peer.send({QStringLiteral("!re"), QStringLiteral("=name=bob")});
            peer.send({QStringLiteral("!done")});
        };
        RouterosApiClient client;
        shorten(client, router);
        // Widens the gap between connecting and logging in. If the second exchange did not wait
        // its turn, its login would fall into this gap and show up in the recorded order.
        client.settlePause = 50ms;
        auto first = capture(client.fetchUser(_target, QStringLiteral("alice")));
        // Called while the first exchange is still under way, so this one has to queue inside the
        // client.
        auto second = capture(client.fetchUser(_target, QStringLiteral("bob")));
        const auto [a, b] = QCoro::waitFor(both(std::move(first), std::move(second)));

        QCOMPARE(a.error, QStringLiteral("MikroTik : no such command"));
        QVERIFY(b.value && b.value->has_value());
        QCOMPARE(router.connections, 2);
        QCOMPARE(commandPeers, (QList<int>{0, 1}));
        QStringList order;
        // The first and third words are enough to identify a sentence: for a login the third is
        // the password, for a command the query with the user's name. Interleaved exchanges would
        // put the two logins next to each other.
        for (const QStringList& sentence : std::as_const(router.received))
            order << sentence.value(0) + ' ' + sentence.value(2);
        QCOMPARE(order, (QStringList{
                            "/login =password=" + kPassword, "/ip/hotspot/user/print ?name=alice",
                            "/login =password=" + kPassword, "/ip/hotspot/user/print ?name=bob"}));
    }

    // ---- queries -------------------------------------------------------------------

    void replyRows_data() {
        QTest::addColumn<QList<QStringList>>("reply");
        QTest::addColumn<QStringList>("row"); // name, value, …; empty: absent
        QTest::addColumn<QString>("error");

        QTest::newRow("no session") << QList<QStringList>{} << QStringList{} << QString();
        // !empty announces that there are no rows; it is neither an error nor the end, so the
        // reader goes on to !done.
        QTest::newRow("!empty before !done (7.18+)")
            << QList<QStringList>{{"!empty"}} << QStringList{} << QString();
        QTest::newRow("rows after !empty still read")
            << QList<QStringList>{{"!empty"}, {"!re", "=user=alice"}}
            << QStringList{"user", "alice"} << QString();
        QTest::newRow("named user among others")
            << QList<QStringList>{{"!re", "=user=bob", "=address=10.0.0.1"},
                                  {"!re", "=user=alice", "=address=10.0.0.2"}}
            << QStringList{"user", "alice", "address", "10.0.0.2"} << QString();
        // Two sessions of the same user are not an error; the first one in the router's order is
        // used.
        QTest::newRow("two devices: first row")
            << QList<QStringList>{{"!re", "=user=alice", "=address=10.0.0.2"},
                                  {"!re", "=user=alice", "=address=10.0.0.3"}}
            << QStringList{"user", "alice", "address", "10.0.0.2"} << QString();
        // The client checks the rows against the name itself instead of relying on the router's
        // filter, so another user's session is never passed off as the one asked for.
        QTest::newRow("query ignored, no row of the user: absent")
            << QList<QStringList>{{"!re", "=user=bob"}, {"!re", "=user=carol"}} << QStringList{}
            << QString();
        QTest::newRow("user name differs in case: absent")
            << QList<QStringList>{{"!re", "=user=bob"}, {"!re", "=user=ALICE"}} << QStringList{}
            << QString();
        // Without the user property there is no way to tell whose row it is, so it counts as no
        // match.
        QTest::newRow("row without the filtered property: absent")
            << QList<QStringList>{{"!re", "=address=10.0.0.2", "=uptime=1h"}} << QStringList{}
            << QString();
        // A property needs a leading equals sign, a name that is not empty and a second equals
        // sign. "=comment=" keeps its empty value and "=a=b=c" is split once, into a and "b=c";
        // the words that fail the rule are left out without harming the row.
        QTest::newRow("word forms")
            << QList<QStringList>{{"!re", "=user=alice", "=comment=", "==skipped", "plain",
                                   "=a=b=c", ".tag=3", "=noequals"}}
            << QStringList{"user", "alice", "comment", "", "a", "b=c"} << QString();
        QTest::newRow("repeated name keeps last value")
            << QList<QStringList>{{"!re", "=user=alice", "=uptime=1s", "=uptime=2s"}}
            << QStringList{"user", "alice", "uptime", "2s"} << QString();
        // A row in which no word is a property is skipped, so it cannot be taken for the first
        // result.
        QTest::newRow("row without properties dropped")
            << QList<QStringList>{{"!re", "plain"}, {"!re", "=user=alice"}}
            << QStringList{"user", "alice"} << QString();
        // Only !re sentences add rows: a property in a sentence without that word is ignored, and
        // so is the !fatal sentence with its message.
        QTest::newRow("other sentences skipped")
            << QList<QStringList>{{"!fatal", "=message=x"}, {"=user=zed"}, {"!re", "=user=alice"}}
            << QStringList{"user", "alice"} << QString();
        // A trap outweighs the rows before it, even a matching one: the exchange fails and returns
        // none of them.
        QTest::newRow("trap after rows")
            << QList<QStringList>{{"!re", "=user=alice"}, {"!trap", "=message=no such command"}}
            << QStringList{} << QStringLiteral("MikroTik : no such command");
        // The messages are joined with a blank, "a" and "b c" giving "a b c", while the category
        // is left out.
        QTest::newRow("trap with two messages")
            << QList<QStringList>{{"!trap", "=message=a", "=category=2", "=message=b c"}}
            << QStringList{} << QStringLiteral("MikroTik : a b c");
        QTest::newRow("trap without message")
            << QList<QStringList>{{"!trap"}} << QStringList{} << QStringLiteral("MikroTik : !trap");
        // !done ends the reply even when it is not the first word of its sentence. The row sent
        // after it must not be read.
        QTest::newRow("!done ends the reply")
            << QList<QStringList>{{"!re", "=user=alice"}, {"=x=y", "!done"}, {"!re", "=user=late"}}
            << QStringList{"user", "alice"} << QString();
    }
    void replyRows() {
        QFETCH(QList<QStringList>, reply);
        QFETCH(QStringList, row);
        QFETCH(QString, error);
        FakeRouter router;
        router.answerCommands(reply);
        RouterosApiClient client;
        shorten(client, router);
        const auto outcome = run(client.fetchActiveSession(_target, QStringLiteral("alice")));
        if (!error.isEmpty()) {
            QCOMPARE(outcome.error, error);
            // A trap is an answer, so it must never be flagged as a timeout.
            QCOMPARE(outcome.timeout, false);
            return;
        }
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
        QVERIFY(outcome.value.has_value());
        QCOMPARE(rowAsList(*outcome.value), row);
        // Checked separately, because an absent row and one with no properties look the same once
        // flattened.
        QCOMPARE(outcome.value->has_value(), !row.isEmpty());
    }

    // The number in the first column selects the call in the switch of the test. Each row lists
    // the sentence as it must arrive at the router and the entry it must leave in the log, where
    // names after ?user and ?name are masked but an address is shown.
    void queriesSendTheirCommand_data() {
        QTest::addColumn<int>("query");
        QTest::addColumn<QStringList>("sentence");
        QTest::addColumn<QString>("logEntry");
        QTest::newRow("active session")
            << 0
            << QStringList{"/ip/hotspot/active/print",
                           ".proplist=user,address,mac-address,login-by,uptime,session-time-left,"
                           "idle-time,bytes-in,bytes-out",
                           "?user=VCH 42"}
            << QStringLiteral("[send] /ip/hotspot/active/print (.proplist=user,address,mac-address,"
                              "login-by,uptime,session-time-left,idle-time,bytes-in,bytes-out)  "
                              "?user=<masqué>");
        QTest::newRow("active session by address")
            << 1
            << QStringList{"/ip/hotspot/active/print", ".proplist=user,address",
                           "?address=10.5.50.7"}
            << QStringLiteral("[send] /ip/hotspot/active/print (.proplist=user,address)  "
                              "?address=10.5.50.7");
        QTest::newRow("user")
            << 2
            << QStringList{"/ip/hotspot/user/print",
                           ".proplist=name,profile,comment,limit-uptime,limit-bytes-total",
                           "?name=VCH 42"}
            << QStringLiteral("[send] /ip/hotspot/user/print (.proplist=name,profile,comment,"
                              "limit-uptime,limit-bytes-total)  ?name=<masqué>");
        QTest::newRow("profile")
            << 3
            << QStringList{"/ip/hotspot/user/profile/print", ".proplist=name,rate-limit",
                           "?name=default"}
            << QStringLiteral("[send] /ip/hotspot/user/profile/print (.proplist=name,rate-limit)  "
                              "?name=<masqué>");
    }
    void queriesSendTheirCommand() {
        QFETCH(int, query);
        QFETCH(QStringList, sentence);
        QFETCH(QString, logEntry);
        FakeRouter router;
        router.answerCommands({});
        RouterosApiClient client;
        shorten(client, router);
        const QString voucher = QStringLiteral("VCH 42"); // passed on unquoted
        Outcome<std::optional<RouterosRow>> outcome;
        switch (query) {
        case 0:
            outcome = run(client.fetchActiveSession(_target, voucher));
            break;
        case 1:
            outcome = run(client.fetchActiveSessionByAddress(_target, QStringLiteral("10.5.50.7")));
            break;
        case 2:
            outcome = run(client.fetchUser(_target, voucher));
            break;
        // Covers query 3; a new row with a higher number would end up here too unless it gets a
        // case of its own.
        default:
            outcome = run(client.fetchProfile(_target, QStringLiteral("default")));
        }
        QVERIFY(outcome.value && !outcome.value->has_value());
        // The login and one command. The command is thus at index 1, and nothing else was sent.
        QCOMPARE(router.received.size(), 2);
        QCOMPARE(router.received.at(1), sentence);
        QVERIFY2(client.logDump().split('\n').contains(logEntry), qPrintable(client.logDump()));
    }

    void testConnection_data() {
        QTest::addColumn<QStringList>("loginReply");
        QTest::addColumn<QList<QStringList>>("reply");
        QTest::addColumn<QString>("result");
        QTest::newRow("identity") << QStringList{"!done"}
                                  << QList<QStringList>{{"!re", "=name=MikroTik"}}
                                  << QStringLiteral("OK — routeur : MikroTik");
        // A missing identity is no failure: the login and the command worked, so the result is
        // still OK, with a question mark for the name.
        QTest::newRow("no rows") << QStringList{"!done"} << QList<QStringList>{}
                                 << QStringLiteral("OK — routeur : ?");
        QTest::newRow("row without name")
            << QStringList{"!done"} << QList<QStringList>{{"!re", "=x=1"}}
            << QStringLiteral("OK — routeur : ?");
        QTest::newRow("wrong password")
            << QStringList{"!trap", "=message=invalid user name or password (6)"}
            << QList<QStringList>{}
            << QStringLiteral("Login API refusé : invalid user name or password (6) (vérifiez "
                              "identifiant/mot de passe dans Paramètres)");
        QTest::newRow("silent after connect")
            << QStringList{} << QList<QStringList>{}
            << QStringLiteral("Pas de réponse du routeur (délai dépassé — API RouterOS "
                              "désactivée ou mauvais port/adresse)");
        // The challenge cannot be converted, which raises std::invalid_argument inside the client.
        // The caller must get it as a failed result with the cause in its text.
        QTest::newRow("malformed challenge")
            << QStringList{"!done", "=ret=zz"} << QList<QStringList>{}
            << QStringLiteral("Échec de la connexion API : invalid hexadecimal challenge: \"zz\"");
    }
    void testConnection() {
        QFETCH(QStringList, loginReply);
        QFETCH(QList<QStringList>, reply);
        QFETCH(QString, result);
        FakeRouter router;
        router.onSentence = [=](FakeRouter::Peer& peer, const QStringList& sentence) {
            if (sentence.value(0) == QLatin1String("/login")) {
                if (!loginReply.isEmpty())
                    peer.send(loginReply);
                return;
            }
            for (const QStringList& words : reply)
                peer.send(words);
            peer.send({QStringLiteral("!done")});
        };
        RouterosApiClient client;
        shorten(client, router);
        const auto outcome = run(client.testConnection(_target));
        // A failed test is a normal result with ok set to false, so even the failing rows must
        // give a value here instead of an exception.
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->text.in(QStringLiteral("fr")), result);
        QCOMPARE(outcome.value->ok, result.startsWith(QStringLiteral("OK")));
        // Both connections are expected on the failing rows too, since the probe only needs the
        // port to accept and the login fails later.
        QCOMPARE(router.connections, 2); // the probe, then the exchange
        // The probe sends no sentence, so index 0 is the login of the exchange and index 1 its
        // command.
        if (outcome.value->ok)
            QCOMPARE(router.received.value(1),
                     (QStringList{"/system/identity/print", ".proplist=name"}));

        // Never left busy: the next exchange runs.
        router.answerCommands({});
        QVERIFY(run(client.fetchUser(_target, QStringLiteral("a"))).value);
    }

    void testConnectionWithClosedPort() {
        RouterosApiClient client;
        _target.port = refusedPort();
        const auto outcome = run(client.testConnection(_target));
        QVERIFY(outcome.value && !outcome.value->ok);
        // The text comes from the probe: it names the port and the system's reason, not the login
        // or password.
        QCOMPARE(outcome.value->text.in(QStringLiteral("fr")),
                 QStringLiteral("Port %1 injoignable sur 127.0.0.1 : Connection refused")
                     .arg(_target.port));
        QCOMPARE(client.logDump(), QString()); // no exchange attempted
    }

    void testConnectionWithSilentPort() {
        UnansweredPort silent;
        RouterosApiClient client;
        _target.port = silent.port();
        // Limits the probe, which has its own setting apart from connectTimeout; the latter
        // applies to exchanges, and none is started here.
        client.probeTimeout = 200ms;
        const auto outcome = run(client.testConnection(_target));
        QVERIFY(outcome.value && !outcome.value->ok);
        QCOMPARE(outcome.value->text.in(QStringLiteral("fr")),
                 QStringLiteral("Port %1 injoignable sur 127.0.0.1 : délai dépassé "
                                "(service API désactivé ou firewall)")
                     .arg(_target.port));
        QCOMPARE(client.logDump(), QString());
    }

    // ---- lifetime ------------------------------------------------------------------

    // The client may go while exchanges wait (the program quits during a refresh): the one
    // under way and the ones waiting their turn end at once as failures for their awaiters,
    // and nothing resumes into the client (the sanitizer build sees any use after free).
    void destroyedClientEndsItsExchanges_data() {
        QTest::addColumn<QString>("peer");
        // The three rows stop the client at its three different waits: for the connection, for the
        // login reply and for the rest of a command's reply.
        QTest::newRow("connection attempt hangs") << QStringLiteral("unanswered");
        QTest::newRow("login never answered") << QStringLiteral("silent");
        QTest::newRow("reply dripped") << QStringLiteral("drip");
    }
    void destroyedClientEndsItsExchanges() {
        QFETCH(QString, peer);
        FakeRouter router;
        UnansweredPort unanswered;
        QTimer drip;
        QPointer<QTcpSocket> target;
        connect(&drip, &QTimer::timeout, this, [&] {
            if (target)
                target->write(QByteArray(1, 'x'));
        });
        // The parameter is called p because peer is the name of the row's scenario, which this
        // handler also reads.
        router.onSentence = [&](FakeRouter::Peer& p, const QStringList& sentence) {
            if (peer == QLatin1String("silent"))
                return;
            if (sentence.value(0) == QLatin1String("/login")) {
                p.send({QStringLiteral("!done")});
                return;
            }
            // 256 bytes at one every 10 ms take about 2.5 s, so the reply is still incomplete when
            // the client is destroyed.
            p.sendRaw(FakeRouter::encodeWord("!re") + QByteArray("\x81\x00", 2));
            target = p.socket;
            drip.start(10);
        };
        auto client = std::make_unique<RouterosApiClient>();
        // Sets the port as well as the limits, so it has to come before both the long limits and
        // the port of the unanswered case.
        shorten(*client, router);
        // Limits far beyond the test's wait: only the client's end can stop the exchanges.
        client->connectTimeout = client->readTimeout = client->exchangeTimeout = 60s;
        if (peer == QLatin1String("unanswered"))
            _target.port = unanswered.port();

        auto first = client->fetchUser(_target, QStringLiteral("alice"));
        auto firstOutcome = capture(std::move(first));
        auto second = client->fetchActiveSession(_target, QStringLiteral("a"));
        auto secondOutcome = capture(std::move(second)); // waits for its turn
        // Makes sure that the client is really at the wait the row is about before it is
        // destroyed. The login must have arrived in one case and the drip have started in the
        // other; an unanswered connection attempt needs no such check.
        if (peer == QLatin1String("silent"))
            QTRY_COMPARE(router.received.size(), 1);
        else if (peer == QLatin1String("drip"))
            QTRY_VERIFY(drip.isActive());
        client.reset();

        // Ten seconds is far less than the 60 s limits, so tasks that are ready by then were ended
        // by the client's destruction and not by a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(firstOutcome.isReady() && secondOutcome.isReady(), 10000);
        const QString closed =
            QStringLiteral("Échange avec le routeur abandonné : le client API a été fermé");
        // Pointers, because a braced list copies its elements and a task can only be moved.
        for (auto* outcome : {&firstOutcome, &secondOutcome}) {
            const auto result = QCoro::waitFor(std::move(*outcome));
            QVERIFY(!result.value);
            // The exchange that was still queued gets the same error as the running one; a waiter
            // must not be left suspended for good.
            QCOMPARE(result.error, closed);
            QCOMPARE(result.kind, RouterosApiException::Kind::Cut);
        }
        QTRY_COMPARE(router.open, 0); // the connection was closed, not left to the peer
    }

    // The same for the connection test, whose port probe runs outside the exchanges.
    void destroyedClientEndsItsConnectionTest() {
        UnansweredPort unanswered;
        auto client = std::make_unique<RouterosApiClient>();
        // Set directly, as there is no scripted router to take a port from.
        _target.port = unanswered.port();
        client->probeTimeout = 60s;
        auto test = client->testConnection(_target);
        auto outcome = capture(std::move(test));
        client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.isReady(), 10000);
        const auto result = QCoro::waitFor(std::move(outcome));
        // Unlike the fetch calls, which end in an exception, the connection test reports the
        // closed client as a failed result, in keeping with its other failures.
        QVERIFY(result.value && !result.value->ok);
        QCOMPARE(result.value->text.in(QStringLiteral("fr")),
                 QStringLiteral("Échange avec le routeur abandonné : le client API a été fermé"));
    }
};

// The test class is declared in a source file, so its moc output has to be included below it;
// without that line its slots and meta-object would be undefined at link time.
QTEST_GUILESS_MAIN(TestRouterosApiClient)
#include "test_routeros_api_client.moc"
