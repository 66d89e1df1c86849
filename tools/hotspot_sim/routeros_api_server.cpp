/*
 * Answers RouterOS API clients over TCP and, when the simulator is set to, spoils the answers in a
 * chosen way. Each accepted socket gets its own connection object, which feeds incoming bytes to a
 * sentence reader, passes whole sentences to a dispatcher, and lets a handler build the reply as a
 * list of sentences. The reply is then tagged and either written at once or handed to the fault
 * code. Login state, the pending challenge and the stalled flag belong to one connection, while
 * rows, credentials and fault settings come from the shared simulator. A stalled connection
 * answers no further sentences.
 */
#include "routeros_api_server.h"

#include "hotspot_sim.h"
#include "sim_log.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

using Fault = HotspotSim::ApiFault;
using FaultAt = HotspotSim::ApiFaultAt;

// What a word of the form "=name=value" holds for that name, or absent.
std::optional<QString> attribute(const QStringList& words, const QString& name) {
    // For the name "name" the prefix is "=name=", so "=name=ann" yields "ann". Only the prefix is
    // cut off, so the value may itself contain '='.
    const QString prefix = QLatin1Char('=') + name + QLatin1Char('=');
    std::optional<QString> value;
    // No early exit: when a name is repeated, the last word wins. An empty value is still present,
    // which differs from a missing word.
    for (const QString& word : words) {
        if (word.startsWith(prefix))
            value = word.mid(prefix.size());
    }
    return value;
}

// The first pair with the name decides. Absent means the row lacks the property, as opposed to
// holding an empty value, and the "?name" and "?-name" queries rest on that difference.
std::optional<QString> rowValue(const HotspotSim::ApiRow& row, const QString& name) {
    for (const auto& pair : row) {
        if (pair.first == name)
            return pair.second;
    }
    return std::nullopt;
}

} // namespace

RouterosApiServer::RouterosApiServer(HotspotSim& sim) : _sim(sim) {
    connect(&_server, &QTcpServer::newConnection, this, &RouterosApiServer::_accept);
}

RouterosApiServer::~RouterosApiServer() = default;

// Port 0 lets the system pick a free port, which port() then reports.
bool RouterosApiServer::listen(const QHostAddress& address, quint16 port) {
    if (!_server.listen(address, port)) {
        qCDebug(lcHotspotSim).noquote()
            << "RouterosApiServer.listen error:" << _server.errorString();
        return false;
    }
    return true;
}

void RouterosApiServer::_accept() {
    // Drained in a loop, because several clients may be waiting by the time the signal is handled.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // Counts connections ever accepted; it does not go down when one closes.
        ++_connectionCount;
        // Not stored anywhere: the connection deletes itself once its socket disconnects, and as a
        // child of the server it goes with the server at the latest.
        new RouterosApiServerConnection(_sim, socket, this);
    }
}

RouterosApiServerConnection::RouterosApiServerConnection(HotspotSim& sim, QTcpSocket* socket,
                                                         QObject* parent)
    : QObject(parent), _sim(sim), _socket(socket) {
    // The socket arrives as a child of the QTcpServer. Taking it over ties its life to this
    // object, so _socket stays valid as long as the connection exists.
    _socket->setParent(this);
    // Small writes leave at once; otherwise TCP could merge the single bytes that _drip() sends
    // into larger segments.
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(_socket, &QTcpSocket::readyRead, this, &RouterosApiServerConnection::_readAll);
    connect(_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void RouterosApiServerConnection::_readAll() {
    // One read may bring part of a sentence or several sentences; the reader keeps what is
    // incomplete for the next call.
    _reader.feed(_socket->readAll());
    if (_stalled)
        return;
    while (std::optional<QStringList> sentence = _reader.next()) {
        _handle(*sentence);
        // A fault or "/quit" may have ended the conversation inside _handle(). Sentences already
        // buffered behind that command then stay unanswered.
        if (_stalled || _socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    // Checked after the loop, so the sentences that came whole before the malformed word have been
    // answered by now.
    if (_reader.failed()) {
        qCDebug(lcHotspotSim).noquote()
            << "RouterosApiServerConnection.read error:" << _reader.errorText();
        _socket->abort();
        // abort() may already have scheduled this through the disconnected signal; calling
        // deleteLater() twice still deletes once.
        deleteLater();
    }
}

void RouterosApiServerConnection::_handle(QStringList words) {
    if (words.isEmpty())
        return; // the router ignores empty sentences
    // Recorded before the tag is taken out and before the login check, so the record also holds
    // tags and refused commands.
    _sim.recordApiSentence(words);
    QString tag;
    // Walks backwards so that removeAt() does not shift the words still to be visited, and stops
    // at 1 so that the command word stays. Of several non-empty tags the last one in the sentence
    // is used, and all tag words are removed.
    for (qsizetype i = words.size() - 1; i >= 1; --i) {
        if (words.at(i).startsWith(QLatin1String(".tag="))) {
            if (tag.isEmpty())
                tag = words.at(i).mid(5);
            words.removeAt(i);
        }
    }
    const QString command = words.first();
    // A fault strikes the login reply (the first one of a connection) or the replies to
    // commands after the login, as set.
    const bool faultApplies = _sim.apiFault() != Fault::None &&
                              (_sim.apiFaultAt() == FaultAt::LoginReply ? !_loggedIn : _loggedIn);
    // faultApplies is settled before _login() can set _loggedIn, so the reply to a successful
    // login still counts as a login reply.
    if (command == QLatin1String("/login")) {
        _reply(_login(words), tag, faultApplies);
        return;
    }
    if (command == QLatin1String("/quit")) {
        _socket->write(RouterosWords::encodeSentence(
            {QStringLiteral("!fatal"), QStringLiteral("session terminated on request")}));
        // Closes only after the pending bytes are written, so the "!fatal" sentence still goes
        // out. This path bypasses _reply(): it carries no tag and no fault.
        _socket->disconnectFromHost();
        return;
    }
    // From here on a login is required; "/login" and "/quit" are the commands dealt with above.
    if (!_loggedIn) {
        qCDebug(lcHotspotSim).noquote()
            << "RouterosApiServerConnection.command refused before login:" << command;
        _reply(_trap(QStringLiteral("not logged in")), tag, faultApplies);
        return;
    }
    // Each command is answered in full before the next is read, so there is nothing running to
    // cancel and success is the whole answer.
    if (command == QLatin1String("/cancel")) {
        _reply({{QStringLiteral("!done")}}, tag, faultApplies);
        return;
    }
    if (command == QLatin1String("/ip/hotspot/active/remove")) {
        _reply(_remove(words), tag, faultApplies);
        return;
    }
    QString menu;
    QString unknownWord;
    if (!_resolve(command, &menu, &unknownWord)) {
        qCDebug(lcHotspotSim).noquote()
            << "RouterosApiServerConnection.command unknown:" << command;
        _reply(_trap(QStringLiteral("no such command or directory (%1)").arg(unknownWord)), tag,
               faultApplies);
        return;
    }
    _reply(_print(menu, words), tag, faultApplies);
}

// Handles both login styles. A plain login is checked in one step. The legacy one takes two: a
// "/login" without a response stores a challenge and returns it as 32 hex digits, then a second
// "/login" brings the response to it. A failed attempt leaves _loggedIn as it was.
RouterosApiServerConnection::Sentences
RouterosApiServerConnection::_login(const QStringList& words) {
    const QString name = attribute(words, QStringLiteral("name")).value_or(QString());
    const std::optional<QString> response = attribute(words, QStringLiteral("response"));
    bool accepted = false;
    if (response) {
        // A response without a pending challenge is refused before the simulator is asked.
        accepted = !_challenge.isEmpty() && _sim.checkApiResponse(name, _challenge, *response);
        // A challenge serves for one response, right or wrong; the client has to ask for a new one
        // to try again.
        _challenge.clear();
    } else if (_sim.legacyApiLogin()) {
        // Routers before 6.43 answer any first login with a challenge.
        _challenge.resize(16);
        for (char& byte : _challenge)
            byte = char(QRandomGenerator::system()->bounded(256));
        return {{QStringLiteral("!done"),
                 QStringLiteral("=ret=") + QString::fromLatin1(_challenge.toHex())}};
    } else {
        accepted = _sim.checkApiPassword(
            name, attribute(words, QStringLiteral("password")).value_or(QString()));
    }
    if (!accepted) {
        qCDebug(lcHotspotSim).noquote() << "RouterosApiServerConnection.login refused for" << name;
        return _trap(QStringLiteral("invalid user name or password (6)"));
    }
    _loggedIn = true;
    return {{QStringLiteral("!done")}};
}

RouterosApiServerConnection::Sentences
RouterosApiServerConnection::_remove(const QStringList& words) {
    // An administrator ends a session by its id: "=.id=*1" (or "=numbers=*1,*2").
    const QString ids =
        attribute(words, QStringLiteral(".id"))
            .value_or(attribute(words, QStringLiteral("numbers")).value_or(QString()));
    // "*1,*2" becomes two ids. Empty parts are dropped, so a missing or blank list ends in the
    // trap below.
    const QStringList list = ids.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (list.isEmpty())
        return _trap(QStringLiteral("no such item"));
    // Removes in the order given and stops at the first id that fails; sessions removed before it
    // stay removed.
    for (const QString& id : list) {
        if (!_sim.removeSession(id))
            return _trap(QStringLiteral("no such item"));
    }
    return {{QStringLiteral("!done")}};
}

// Builds the reply in three steps: take the rows of the menu, narrow them by each query in turn,
// then write the chosen properties. Queries see the full rows, so a client can filter by a
// property it leaves out of the proplist. The last branch can stand for the identity because
// _resolve() lets no other menu through.
RouterosApiServerConnection::Sentences
RouterosApiServerConnection::_print(const QString& menu, const QStringList& words) {
    QList<HotspotSim::ApiRow> rows;
    if (menu == QLatin1String("ip/hotspot/active"))
        rows = _sim.activeRows();
    else if (menu == QLatin1String("ip/hotspot/user"))
        rows = _sim.userRows();
    else if (menu == QLatin1String("ip/hotspot/user/profile"))
        rows = _sim.profileRows();
    else
        rows = _sim.identityRows();

    QStringList proplist;
    // Both spellings are accepted, and 11 and 10 are the lengths of their prefixes. A later
    // proplist replaces an earlier one; an empty one means all properties.
    for (const QString& word : words.mid(1)) {
        if (word.startsWith(QLatin1String("=.proplist=")))
            proplist = word.mid(11).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (word.startsWith(QLatin1String(".proplist=")))
            proplist = word.mid(10).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    // Queries: "?name=value" (or "?=name=value"), "?name" (has it), "?-name" (lacks it);
    // all of them must hold.
    for (const QString& word : words.mid(1)) {
        if (!word.startsWith(QLatin1Char('?')))
            continue;
        QString query = word.mid(1);
        // Refused with a trap instead of being skipped, since ignoring a condition would return
        // rows the client meant to exclude.
        if (query.startsWith(QLatin1Char('#')) || query.startsWith(QLatin1Char('<')) ||
            query.startsWith(QLatin1Char('>'))) {
            qCDebug(lcHotspotSim).noquote()
                << "RouterosApiServerConnection.print unsupported query:" << word;
            return _trap(QStringLiteral("unsupported query (%1)").arg(word));
        }
        if (query.startsWith(QLatin1Char('=')))
            query = query.mid(1);
        const bool absent = query.startsWith(QLatin1Char('-'));
        // Searched after the optional leading '=' is gone. For "?name=ann" the query is "name=ann"
        // and equals is 4, so left(4) is "name" and mid(5) is "ann". A missing property compares
        // as empty, so "?comment=" also keeps rows without a comment.
        const qsizetype equals = query.indexOf(QLatin1Char('='));
        QList<HotspotSim::ApiRow> kept;
        for (const HotspotSim::ApiRow& row : rows) {
            bool match = false;
            if (absent)
                match = !rowValue(row, query.mid(1)).has_value();
            else if (equals < 0)
                match = rowValue(row, query).has_value();
            else
                match =
                    rowValue(row, query.left(equals)).value_or(QString()) == query.mid(equals + 1);
            if (match)
                kept.append(row);
        }
        rows = kept;
    }

    Sentences reply;
    for (const HotspotSim::ApiRow& row : rows) {
        QStringList sentence{QStringLiteral("!re")};
        for (const auto& pair : row) {
            // A row that has none of the requested properties is still sent, as a bare "!re".
            if (proplist.isEmpty() || proplist.contains(pair.first))
                sentence.append(QLatin1Char('=') + pair.first + QLatin1Char('=') + pair.second);
        }
        reply.append(sentence);
    }
    // Only a result without rows gets "!empty", and "!done" still follows it.
    if (reply.isEmpty() && _sim.emptyReplyStyle())
        reply.append({QStringLiteral("!empty")});
    reply.append({QStringLiteral("!done")});
    return reply;
}

bool RouterosApiServerConnection::_resolve(const QString& command, QString* menu,
                                           QString* unknownWord) {
    // The menus the simulator knows and which of them can print.
    static const QStringList menus{
        QStringLiteral("ip"),
        QStringLiteral("ip/hotspot"),
        QStringLiteral("ip/hotspot/active"),
        QStringLiteral("ip/hotspot/user"),
        QStringLiteral("ip/hotspot/user/profile"),
        QStringLiteral("system"),
        QStringLiteral("system/identity"),
    };
    static const QStringList printable{
        QStringLiteral("ip/hotspot/active"),
        QStringLiteral("ip/hotspot/user"),
        QStringLiteral("ip/hotspot/user/profile"),
        QStringLiteral("system/identity"),
    };
    // "/ip/hotspot/user/print" loses its first character and splits into ip, hotspot, user and
    // print. The first three extend path step by step, and "print" is then accepted because
    // "ip/hotspot/user" is printable.
    const QStringList segments = command.mid(1).split(QLatin1Char('/'));
    QString path;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments.at(i);
        const QString deeper = path.isEmpty() ? segment : path + QLatin1Char('/') + segment;
        if (menus.contains(deeper)) {
            path = deeper;
            continue;
        }
        // "print" counts only as the last segment and below a printable menu. "/ip/print"
        // therefore reports "print" as the unknown word, and "/ip/foo/print" reports "foo".
        if (i == segments.size() - 1 && segment == QLatin1String("print") &&
            printable.contains(path)) {
            *menu = path;
            return true;
        }
        *unknownWord = segment;
        return false;
    }
    // A menu alone is not a command.
    *unknownWord = segments.isEmpty() ? command : segments.last();
    return false;
}

RouterosApiServerConnection::Sentences RouterosApiServerConnection::_trap(const QString& message) {
    return {{QStringLiteral("!trap"), QStringLiteral("=message=") + message},
            {QStringLiteral("!done")}};
}

// Every reply except the one to "/quit" leaves through here.
void RouterosApiServerConnection::_reply(Sentences reply, const QString& tag, bool faultApplies) {
    if (!tag.isEmpty()) {
        // Last in each sentence: a reader that files words by tag then has them all.
        for (QStringList& sentence : reply)
            sentence.append(QStringLiteral(".tag=") + tag);
    }
    if (faultApplies) {
        _misbehave(reply);
        return;
    }
    QByteArray bytes;
    for (const QStringList& sentence : reply)
        bytes += RouterosWords::encodeSentence(sentence);
    _socket->write(bytes);
}

void RouterosApiServerConnection::_misbehave(const Sentences& reply) {
    // These faults replace the reply or slow it down. Those in the second switch cut it short and
    // need its first part prepared.
    switch (_sim.apiFault()) {
    case Fault::Drip: {
        QByteArray bytes;
        for (const QStringList& sentence : reply)
            bytes += RouterosWords::encodeSentence(sentence);
        _drip(bytes);
        return;
    }
    case Fault::EndlessRows:
        // Set before streaming starts, so no later command can mix its reply into the endless one.
        _stalled = true;
        _stream([row = 0]() mutable {
            return RouterosWords::encodeSentence({QStringLiteral("!re"),
                                                  QStringLiteral("=user=flood%1").arg(row++),
                                                  QStringLiteral("=uptime=1s")});
        });
        return;
    case Fault::EndlessSentence:
        _stalled = true;
        // Only a word, with no closing zero-length word, so everything streamed after it belongs
        // to the same sentence.
        _socket->write(RouterosWords::encodeWord(QStringLiteral("!re")));
        _stream([word = 0]() mutable {
            return RouterosWords::encodeWord(QStringLiteral("=w%1=").arg(word++) +
                                             QString(200, QLatin1Char('x')));
        });
        return;
    default:
        break;
    }

    // The part that does arrive: the first sentence when more follow, else nothing.
    const bool several = reply.size() > 1;
    QByteArray bytes = several ? RouterosWords::encodeSentence(reply.first()) : QByteArray();
    const QByteArray nextWord = (several ? reply.at(1) : reply.first()).first().toUtf8();
    switch (_sim.apiFault()) {
    case Fault::Silent:
        _stalled = true;
        return;
    case Fault::CloseMidReply:
        // With a lone sentence its first word is sent but never closed, so the client sees the end
        // of the stream inside a sentence.
        if (!several)
            bytes += RouterosWords::encodeWord(QString::fromUtf8(nextWord));
        _socket->write(bytes);
        _socket->disconnectFromHost();
        return;
    case Fault::HalfWord:
        // Announces the full length but sends half, rounded down: for "!done" the prefix says 5
        // and "!d" follows.
        bytes += RouterosWords::encodeLength(quint32(nextWord.size())) +
                 nextWord.left(nextWord.size() / 2);
        break;
    case Fault::HugeWord:
        // The four-byte form, read the same by every decoder: 0x0FFFFFFF bytes.
        bytes += QByteArray("\xEF\xFF\xFF\xFF", 4) + nextWord;
        break;
    case Fault::ResetMidRow: {
        const QByteArray property = QByteArrayLiteral("=user=half-a-row");
        // The prefix announces all 16 bytes of the property, but only "=user=ha" is sent.
        bytes += RouterosWords::encodeWord(QStringLiteral("!re")) +
                 RouterosWords::encodeLength(quint32(property.size())) + property.left(8);
        _socket->write(bytes);
        // Hands the bytes to the system first, because abort() in _reset() discards whatever Qt
        // still buffers.
        _socket->flush();
        _reset();
        return;
    }
    default:
        break;
    }
    _socket->write(bytes);
    _stalled = true;
}

// Sends one byte per timer tick. The timer is a child of the connection, so it cannot outlive the
// socket it writes to, and the lambda keeps its own copy of the bytes and its position.
void RouterosApiServerConnection::_drip(const QByteArray& bytes) {
    _stalled = true;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, timer, bytes, sent = qsizetype(0)]() mutable {
        if (sent >= bytes.size() || _socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        _socket->write(bytes.mid(sent++, 1));
    });
    timer->start(_sim.apiDripInterval());
}

// Needs _stalled set beforehand: no further command then gets here, so the signal is connected
// once and _next stays in place.
void RouterosApiServerConnection::_stream(std::function<QByteArray()> next) {
    _next = std::move(next);
    connect(_socket, &QIODevice::bytesWritten, this, &RouterosApiServerConnection::_fill);
    // The first call starts the flow; after that each bytesWritten signal asks for more.
    _fill();
}

void RouterosApiServerConnection::_fill() {
    // Written as fast as the peer reads, never faster: the simulator's own memory stays
    // at one window of unsent bytes whatever the reply's length.
    while (_next && _socket->state() == QAbstractSocket::ConnectedState &&
           _socket->bytesToWrite() < 64 * 1024)
        _socket->write(_next());
}

// Ends the connection abruptly. The option has to be set while the descriptor is still open, that
// is, before abort().
void RouterosApiServerConnection::_reset() {
    // No lingering: closing sends a reset instead of the orderly end of the stream.
    linger option{1, 0};
#ifdef Q_OS_WIN
    setsockopt(SOCKET(_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
               reinterpret_cast<const char*>(&option), sizeof option);
#else
    setsockopt(int(_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option, sizeof option);
#endif
    _socket->abort();
    deleteLater();
}
