// A whole RouterOS API exchange against a peer in this process, on loopback: connection,
// plain or challenge login, one command, its reply rows. The input scripts the peer: its
// bytes after the first, cut at each "\n--\n", are what the peer sends back to each
// sentence the client sends (raw bytes: the framing is the input's too); after the last
// answer it closes the connection. The first byte picks the command. The
// client must end every exchange with rows or its own error, give only the row it asked
// for, and never write the password into its log.

#include "fuzz_support.h"

#include "data/sources/routeros_api_client.h"
#include "data/sources/routeros_words.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kPassword = QStringLiteral("fuzz-secret-7Q");
const QString kApiUser = QStringLiteral("vorla_wifi");
const QString kUserName = QStringLiteral("alice");

// Answers the n-th sentence of each connection with the n-th scripted answer.
class ScriptedPeer : public QObject {
public:
    ScriptedPeer() {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                auto reader = std::make_shared<RouterosSentenceReader>();
                auto answered = std::make_shared<qsizetype>(0);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reader, answered] {
                    reader->feed(socket->readAll());
                    while (reader->next()) {
                        if (*answered >= answers.size()) {
                            socket->disconnectFromHost();
                            return;
                        }
                        socket->write(answers[(*answered)++]);
                        // Nothing more to say: the client sees the end at once instead of
                        // waiting out its silence limit.
                        if (*answered == answers.size())
                            socket->disconnectFromHost();
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        _server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return _server.serverPort(); }

    QList<QByteArray> answers;

private:
    QTcpServer _server;
};

struct Outcome {
    std::optional<RouterosRow> row;
    bool failed = false;
};

QCoro::Task<Outcome> query(RouterosApiClient* client, quint16 port, int command) {
    Outcome outcome;
    const RouterosTarget target{
        .host = QStringLiteral("127.0.0.1"), .port = port, .user = kApiUser, .password = kPassword};
    try {
        switch (command) {
        case 0:
            outcome.row = co_await client->fetchActiveSession(target, kUserName);
            break;
        case 1:
            outcome.row = co_await client->fetchUser(target, kUserName);
            break;
        case 2:
            outcome.row = co_await client->fetchProfile(target, kUserName);
            break;
        default:
            co_await client->testConnection(target);
            break;
        }
    } catch (const RouterosApiException&) {
        outcome.failed = true;
    } catch (const std::invalid_argument&) {
        outcome.failed = true; // a challenge that is not hexadecimal
    }
    co_return outcome;
}

QList<QByteArray> splitAnswers(const QByteArray& script) {
    QList<QByteArray> answers;
    qsizetype from = 0;
    for (qsizetype at; (at = script.indexOf("\n--\n", from)) >= 0; from = at + 4)
        answers.append(script.mid(from, at - from));
    answers.append(script.mid(from));
    return answers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_api_exchange";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    static ScriptedPeer* peer = new ScriptedPeer;
    Q_UNUSED(app);
    if (size == 0)
        return 0;

    const int command = data[0] % 4;
    peer->answers = splitAnswers(Fuzz::bytes(data + 1, size - 1));

    // Short limits: a peer that falls silent costs the run little.
    RouterosApiClient client;
    client.settlePause = 0ms;
    client.connectTimeout = 1s;
    client.probeTimeout = 1s;
    client.readTimeout = 20ms;
    client.exchangeTimeout = 200ms;
    const Outcome outcome = QCoro::waitFor(query(&client, peer->port(), command));

    if (outcome.row) {
        const QString filter = command == 0 ? QStringLiteral("user") : QStringLiteral("name");
        Fuzz::check(outcome.row->value(filter) == kUserName, "only the row asked for comes back");
    }
    Fuzz::check(!client.logDump().contains(kPassword), "the password stays out of the log");
    return 0;
}
