#include "data/sources/routeros_api_exchange.h"

#include "data/sources/routeros_api_exception.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

using Kind = RouterosApiException::Kind;
using Failure = RouterosApiConnection::Failure;

// Qt's own wording for a wait that ran out, used when the socket itself reports nothing.
const QString kTimedOut = QStringLiteral("Socket operation timed out");

bool socketTimedOut(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::UnknownSocketError ||
           error == QAbstractSocket::SocketTimeoutError;
}

QString sentenceForLog(const QStringList& words) {
    return QStringLiteral("[recv] ") + (words.isEmpty()
                                            ? QStringLiteral("(phrase vide)")
                                            : RouterosApiLog::masked(words, QStringLiteral(", ")));
}

} // namespace

RouterosApiExchange::RouterosApiExchange(RouterosApiLog& log, RouterosApiConnection::Limits limits,
                                         QDeadlineTimer deadline)
    : _log(log), _connection(limits, deadline) {}

QCoro::Task<QList<RouterosRow>> RouterosApiExchange::run(RouterosTarget target, QString command,
                                                         QString proplist, QStringList query) {
    co_await _connect(target.host, target.port);
    co_await _login(target.user, target.password);

    QString entry = QStringLiteral("[send] ") + command + QStringLiteral(" (.proplist=") +
                    proplist + QStringLiteral(")");
    if (!query.isEmpty())
        entry += QStringLiteral("  ") + RouterosApiLog::masked(query, QStringLiteral(" "));
    _log.add(entry);

    QByteArray sentence;
    writeWord(sentence, command);
    writeWord(sentence, QStringLiteral(".proplist=") + proplist);
    for (const QString& word : std::as_const(query))
        writeWord(sentence, word);
    sentence.append('\0');
    if (!_connection.send(sentence))
        throw RouterosApiException(CatalogText(QStringLiteral("api_exchange_lost")), Kind::Cut);

    QList<RouterosRow> rows = co_await _readRows();
    _connection.close();
    co_return rows;
}

// ---- Wire format -------------------------------------------------------------------

void RouterosApiExchange::writeWord(QByteArray& buffer, const QString& word) {
    if (!RouterosWords::appendWord(buffer, word.toUtf8()))
        throw std::length_error("RouterOS word too long to frame");
}

QCoro::Task<QStringList> RouterosApiExchange::_readSentence() {
    std::optional<QStringList> words = co_await _connection.readSentence();
    if (words)
        co_return *words;
    _lastReadInterrupted = true;
    _log.add(QStringLiteral("[recv] phrase interrompue (timeout ou connexion perdue)"));
    co_return QStringList();
}

// ---- Session -----------------------------------------------------------------------

QString RouterosApiExchange::_ApiResponse::errorText() const {
    if (!message.isEmpty())
        return message;
    if (!ret.isEmpty())
        return QStringLiteral("ret=") + ret;
    return QStringLiteral("!trap");
}

QCoro::Task<> RouterosApiExchange::_connect(QString host, quint16 port) {
    const QString target = host + QLatin1Char(':') + QString::number(port);
    _log.add(QStringLiteral("[connect] TCP vers ") + target + QStringLiteral("…"));
    if (co_await _connection.open(host, port))
        co_return;

    const QAbstractSocket::SocketError error = _connection.connectError();
    const QString cause = socketTimedOut(error) ? kTimedOut : _connection.connectErrorText();
    _log.add(QStringLiteral("[connect] ÉCHEC : ") + cause);
    throw RouterosApiException(
        CatalogText(QStringLiteral("api_router_unreachable"), {target, cause}),
        error == QAbstractSocket::ConnectionRefusedError ? Kind::ServiceRefused
                                                         : Kind::Unreachable);
}

void RouterosApiExchange::_writeLogin(const QString& user, const QString& password,
                                      const std::optional<QString>& response) {
    QByteArray buffer;
    writeWord(buffer, QStringLiteral("/login"));
    writeWord(buffer, QStringLiteral("=name=") + user);
    if (response)
        writeWord(buffer, QStringLiteral("=response=") + *response);
    else
        writeWord(buffer, QStringLiteral("=password=") + password);
    buffer.append('\0');
    if (_connection.failure() == Failure::Deadline)
        throw RouterosApiException(CatalogText(QStringLiteral("api_no_answer")), Kind::TimedOut);
    if (!_connection.send(buffer))
        throw RouterosApiException(CatalogText(QStringLiteral("api_login_lost")), Kind::Cut);
}

QCoro::Task<RouterosApiExchange::_ApiResponse> RouterosApiExchange::_readResponse() {
    _lastReadInterrupted = false;
    const QStringList words = co_await _readSentence();
    _log.add(QStringLiteral("[recv] ") + (words.isEmpty() ? QStringLiteral("(phrase vide)")
                                                          : words.join(QStringLiteral(", "))));
    _ApiResponse response;
    for (const QString& word : words) {
        if (word == QLatin1String("!done"))
            response.done = true;
        else if (word == QLatin1String("!trap"))
            response.trap = true;
        else if (word.startsWith(QLatin1String("=message=")))
            response.message = word.mid(9);
        else if (word.startsWith(QLatin1String("=ret=")))
            response.ret = word.mid(5);
    }
    co_return response;
}

QCoro::Task<> RouterosApiExchange::_login(QString user, QString password) {
    _log.add(QStringLiteral("[send] /login, =name=") + user +
             QStringLiteral(", =password=<masqué>"));
    _writeLogin(user, password, std::nullopt);
    const _ApiResponse reply = co_await _readResponse();

    if (reply.done && !reply.trap && reply.ret.isEmpty()) {
        _log.add(QStringLiteral("[login] OK"));
        co_return;
    }
    if (reply.done && !reply.trap) {
        _log.add(QStringLiteral("[login] défi reçu (") + reply.ret +
                 QStringLiteral("), envoi réponse MD5"));
        _writeLogin(user, password, challengeResponse(reply.ret, password));
        const _ApiResponse second = co_await _readResponse();
        if (second.done && !second.trap) {
            _log.add(QStringLiteral("[login] OK (challenge)"));
            co_return;
        }
        throw RouterosApiException(
            CatalogText(QStringLiteral("api_challenge_refused"), {second.errorText()}),
            Kind::Rejected);
    }
    if (_lastReadInterrupted) {
        _log.add(QStringLiteral("[login] PAS DE RÉPONSE (délai dépassé ou connexion perdue)"));
        const Failure why = _connection.failure();
        throw RouterosApiException(
            CatalogText(QStringLiteral("api_no_answer")),
            why == Failure::Silent || why == Failure::Deadline ? Kind::TimedOut : Kind::Cut, true);
    }
    if (reply.trap || !reply.message.isEmpty()) {
        _log.add(QStringLiteral("[login] REFUSÉ : ") + reply.errorText());
        throw RouterosApiException(
            CatalogText(QStringLiteral("api_login_refused"), {reply.errorText()}), Kind::Rejected);
    }
    _log.add(QStringLiteral("[login] RÉPONSE INATTENDUE : ") + reply.errorText());
    throw RouterosApiException(
        CatalogText(QStringLiteral("api_unexpected_reply"), {reply.errorText()}), Kind::Rejected);
}

QString RouterosApiExchange::challengeResponse(const QString& challenge, const QString& password) {
    QByteArray input(1, '\0');
    input.append(password.toUtf8());
    input.append(hexToBytes(challenge));
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Md5);
    return QStringLiteral("00") + QString::fromLatin1(digest.toHex());
}

QByteArray RouterosApiExchange::hexToBytes(const QString& hex) {
    // Whole pairs only: a last single character is ignored. fromHex would skip what is not
    // a digit; such a challenge is refused instead.
    const QString pairs = hex.left(hex.size() - hex.size() % 2);
    const auto isHexDigit = [](QChar c) {
        return c.unicode() < 0x80 && std::isxdigit(static_cast<unsigned char>(c.unicode()));
    };
    const auto bad = std::find_if_not(pairs.cbegin(), pairs.cend(), isHexDigit);
    if (bad != pairs.cend()) {
        const qsizetype pair = (bad - pairs.cbegin()) / 2 * 2;
        throw std::invalid_argument((QStringLiteral("invalid hexadecimal challenge: \"") +
                                     pairs.mid(pair, 2) + QLatin1Char('"'))
                                        .toStdString());
    }
    return QByteArray::fromHex(pairs.toLatin1());
}

void RouterosApiExchange::_throwReplyFailure() const {
    // The details in brackets are the wire format's own, the same in every language.
    switch (_connection.failure()) {
    case Failure::Silent:
        throw RouterosApiException(CatalogText(QStringLiteral("api_reply_silent")), Kind::TimedOut);
    case Failure::Deadline:
        throw RouterosApiException(CatalogText(QStringLiteral("api_reply_deadline")),
                                   Kind::TimedOut);
    case Failure::Closed:
    case Failure::None:
        break;
    case Failure::Malformed:
        throw RouterosApiException(
            CatalogText(QStringLiteral("api_reply_unreadable"), {_connection.failureText()}),
            Kind::Cut);
    case Failure::TooLarge:
        throw RouterosApiException(
            CatalogText(QStringLiteral("api_reply_too_long"), {_connection.failureText()}),
            Kind::Cut);
    }
    throw RouterosApiException(CatalogText(QStringLiteral("api_reply_cut")), Kind::Cut);
}

QCoro::Task<QList<RouterosRow>> RouterosApiExchange::_readRows() {
    QList<RouterosRow> rows;
    int sentences = 0;
    for (;;) {
        _lastReadInterrupted = false;
        const QStringList words = co_await _readSentence();
        _log.add(sentenceForLog(words));
        // Only "!done" ends a reply: one that stops before it is not an answer.
        if (_lastReadInterrupted)
            _throwReplyFailure();
        if (words.contains(QStringLiteral("!done")))
            co_return rows;
        if (words.contains(QStringLiteral("!trap"))) {
            QStringList messages;
            for (const QString& word : words)
                if (word.startsWith(QLatin1String("=message=")))
                    messages.append(word.mid(9));
            const QString text = messages.join(QLatin1Char(' '));
            throw RouterosApiException(
                CatalogText(QStringLiteral("api_trap"),
                            {text.isEmpty() ? QStringLiteral("!trap") : text}),
                Kind::Rejected);
        }
        if (++sentences > maxReplyRows)
            throw RouterosApiException(CatalogText(QStringLiteral("api_reply_too_many_rows"),
                                                   {QString::number(maxReplyRows)}),
                                       Kind::Cut);
        if (words.value(0) != QLatin1String("!re"))
            continue; // !empty (RouterOS 7.18+), !fatal and the like carry no row

        RouterosRow row;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString& word = words.at(i);
            if (!word.startsWith(QLatin1Char('=')))
                continue;
            const qsizetype second = word.indexOf(QLatin1Char('='), 1);
            if (second < 2)
                continue; // no second "=", or an empty name
            row.set(word.mid(1, second - 1), word.mid(second + 1));
        }
        if (!row.isEmpty())
            rows.append(row);
    }
}
