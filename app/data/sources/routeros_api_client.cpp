#include "data/sources/routeros_api_client.h"

#include "core/utils/log.h"
#include "core/utils/socket_connect.h"
#include "core/utils/socket_wait.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

using Kind = RouterosApiException::Kind;
using Failure = RouterosApiConnection::Failure;

// Qt's own wording for a wait that ran out, used when the socket itself reports nothing.
const QString kTimedOut = QStringLiteral("Socket operation timed out");

QString typeNameOf(const std::exception& error) {
    const char* raw = typeid(error).name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
#endif
    return QString::fromUtf8(raw);
}

// The type name and text of a caught error, for the exchange log.
std::pair<QString, QString> describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RouterosApiException& error) {
        return {QStringLiteral("RouterosApiException"), error.message};
    } catch (const std::exception& error) {
        return {typeNameOf(error), QString::fromUtf8(error.what())};
    } catch (...) {
        return {QStringLiteral("unknown"), QStringLiteral("erreur inconnue")};
    }
}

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

// ---- Wire format -------------------------------------------------------------------

void RouterosApiClient::_writeWord(QByteArray& buffer, const QString& word) {
    if (!RouterosWords::appendWord(buffer, word.toUtf8()))
        throw std::length_error("RouterOS word too long to frame");
}

QCoro::Task<QStringList> RouterosApiClient::_readSentence(RouterosApiConnection& connection) {
    std::optional<QStringList> words = co_await connection.readSentence();
    if (words)
        co_return *words;
    _lastReadInterrupted = true;
    _log.add(QStringLiteral("[recv] phrase interrompue (timeout ou connexion perdue)"));
    co_return QStringList();
}

// ---- Session -----------------------------------------------------------------------

QString RouterosApiClient::_ApiResponse::errorText() const {
    if (!message.isEmpty())
        return message;
    if (!ret.isEmpty())
        return QStringLiteral("ret=") + ret;
    return QStringLiteral("!trap");
}

RouterosApiConnection::Limits RouterosApiClient::_limits() const {
    return {
        .connectTimeout = connectTimeout,
        .readTimeout = readTimeout,
        .settlePause = settlePause,
        .maxReplyBytes = maxReplyBytes,
        .words = {.maxWordLength = maxWordLength, .maxSentenceBytes = maxReplyBytes},
    };
}

QCoro::Task<QList<RouterosRow>> RouterosApiClient::_run(QString host, QString password,
                                                        QString command, QString proplist,
                                                        QString user, QStringList query) {
    auto turn = _busy.acquire();
    co_await turn;

    QList<RouterosRow> rows;
    std::exception_ptr failure;
    {
        const auto deadline = QDeadlineTimer(
            std::chrono::ceil<std::chrono::nanoseconds>(exchangeTimeout), Qt::PreciseTimer);
        RouterosApiConnection connection(_limits(), deadline);
        try {
            co_await _connect(connection, host);
            co_await _login(connection, user, password);

            QString entry = QStringLiteral("[send] ") + command + QStringLiteral(" (.proplist=") +
                            proplist + QStringLiteral(")");
            if (!query.isEmpty())
                entry += QStringLiteral("  ") + RouterosApiLog::masked(query, QStringLiteral(" "));
            _log.add(entry);

            QByteArray sentence;
            _writeWord(sentence, command);
            _writeWord(sentence, QStringLiteral(".proplist=") + proplist);
            for (const QString& word : std::as_const(query))
                _writeWord(sentence, word);
            sentence.append('\0');
            if (!connection.send(sentence))
                throw RouterosApiException(
                    QStringLiteral("Connexion perdue pendant l'échange avec le routeur"),
                    Kind::Cut);

            rows = co_await _readRows(connection);
        } catch (...) {
            failure = std::current_exception();
        }
        connection.close();
    }

    if (failure) {
        const auto [type, text] = describe(failure);
        _log.add(QStringLiteral("[error] ") + type + QStringLiteral(": ") + text);
        qCDebug(lcVorla).noquote() << QStringLiteral("RouterosApiClient — échec ") + command +
                                          QStringLiteral(" sur ") + host + QLatin1Char(':') +
                                          QString::number(port) + QLatin1Char('\n') + logDump();
        _busy.release();
        std::rethrow_exception(failure);
    }
    _busy.release();
    co_return rows;
}

QCoro::Task<> RouterosApiClient::_connect(RouterosApiConnection& connection, QString host) {
    const QString target = host + QLatin1Char(':') + QString::number(port);
    _log.add(QStringLiteral("[connect] TCP vers ") + target + QStringLiteral("…"));
    if (co_await connection.open(host, static_cast<quint16>(port)))
        co_return;

    const QAbstractSocket::SocketError error = connection.connectError();
    const QString cause = socketTimedOut(error) ? kTimedOut : connection.connectErrorText();
    _log.add(QStringLiteral("[connect] ÉCHEC : ") + cause);
    throw RouterosApiException(
        QStringLiteral("Routeur injoignable à ") + target +
            QStringLiteral(" — vérifiez l'adresse, que cet ordinateur est sur le WiFi du "
                           "routeur et que le service API RouterOS est activé (cause : ") +
            cause + QStringLiteral(")"),
        error == QAbstractSocket::ConnectionRefusedError ? Kind::ServiceRefused
                                                         : Kind::Unreachable);
}

void RouterosApiClient::_writeLogin(RouterosApiConnection& connection, const QString& user,
                                    const QString& password,
                                    const std::optional<QString>& response) {
    QByteArray buffer;
    _writeWord(buffer, QStringLiteral("/login"));
    _writeWord(buffer, QStringLiteral("=name=") + user);
    if (response)
        _writeWord(buffer, QStringLiteral("=response=") + *response);
    else
        _writeWord(buffer, QStringLiteral("=password=") + password);
    buffer.append('\0');
    if (connection.failure() == Failure::Deadline)
        throw RouterosApiException(QStringLiteral("Pas de réponse du routeur (délai dépassé — API "
                                                  "RouterOS désactivée ou mauvais port/adresse)"),
                                   Kind::TimedOut);
    if (!connection.send(buffer))
        throw RouterosApiException(QStringLiteral("Connexion perdue pendant le login"), Kind::Cut);
}

QCoro::Task<RouterosApiClient::_ApiResponse>
RouterosApiClient::_readResponse(RouterosApiConnection& connection) {
    _lastReadInterrupted = false;
    const QStringList words = co_await _readSentence(connection);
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

QCoro::Task<> RouterosApiClient::_login(RouterosApiConnection& connection, QString user,
                                        QString password) {
    _log.add(QStringLiteral("[send] /login, =name=") + user +
             QStringLiteral(", =password=<masqué>"));
    _writeLogin(connection, user, password, std::nullopt);
    const _ApiResponse reply = co_await _readResponse(connection);

    if (reply.done && !reply.trap && reply.ret.isEmpty()) {
        _log.add(QStringLiteral("[login] OK"));
        co_return;
    }
    if (reply.done && !reply.trap) {
        _log.add(QStringLiteral("[login] défi reçu (") + reply.ret +
                 QStringLiteral("), envoi réponse MD5"));
        _writeLogin(connection, user, password, _challengeResponse(reply.ret, password));
        const _ApiResponse second = co_await _readResponse(connection);
        if (second.done && !second.trap) {
            _log.add(QStringLiteral("[login] OK (challenge)"));
            co_return;
        }
        throw RouterosApiException(QStringLiteral("Login API refusé : ") + second.errorText() +
                                       QStringLiteral(" (vérifiez identifiant/mot de passe)"),
                                   Kind::Rejected);
    }
    if (_lastReadInterrupted) {
        _log.add(QStringLiteral("[login] PAS DE RÉPONSE (délai dépassé ou connexion perdue)"));
        const Failure why = connection.failure();
        throw RouterosApiException(
            QStringLiteral("Pas de réponse du routeur (délai dépassé — API "
                           "RouterOS désactivée ou mauvais port/adresse)"),
            why == Failure::Silent || why == Failure::Deadline ? Kind::TimedOut : Kind::Cut, true);
    }
    if (reply.trap || !reply.message.isEmpty()) {
        _log.add(QStringLiteral("[login] REFUSÉ : ") + reply.errorText());
        throw RouterosApiException(
            QStringLiteral("Login API refusé : ") + reply.errorText() +
                QStringLiteral(" (vérifiez identifiant/mot de passe dans Paramètres)"),
            Kind::Rejected);
    }
    _log.add(QStringLiteral("[login] RÉPONSE INATTENDUE : ") + reply.errorText());
    throw RouterosApiException(
        QStringLiteral("Réponse inattendue du routeur : ") + reply.errorText(), Kind::Rejected);
}

QString RouterosApiClient::_challengeResponse(const QString& challenge, const QString& password) {
    QByteArray input(1, '\0');
    input.append(password.toUtf8());
    input.append(_hexToBytes(challenge));
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Md5);
    return QStringLiteral("00") + QString::fromLatin1(digest.toHex());
}

QByteArray RouterosApiClient::_hexToBytes(const QString& hex) {
    // Whole pairs only: a last single character is ignored. fromHex would skip what is not
    // a digit; such a challenge is refused instead.
    const QString pairs = hex.left(hex.size() - hex.size() % 2);
    const auto isHexDigit = [](QChar c) {
        return c.unicode() < 0x80 && std::isxdigit(static_cast<unsigned char>(c.unicode()));
    };
    const auto bad = std::find_if_not(pairs.cbegin(), pairs.cend(), isHexDigit);
    if (bad != pairs.cend()) {
        const qsizetype pair = (bad - pairs.cbegin()) / 2 * 2;
        throw std::invalid_argument((QStringLiteral("défi hexadécimal invalide : \"") +
                                     pairs.mid(pair, 2) + QLatin1Char('"'))
                                        .toStdString());
    }
    return QByteArray::fromHex(pairs.toLatin1());
}

void RouterosApiClient::_throwReplyFailure(const RouterosApiConnection& connection) {
    switch (connection.failure()) {
    case Failure::Silent:
    case Failure::Deadline:
        throw RouterosApiException(
            QStringLiteral("Réponse du routeur incomplète : délai dépassé (") +
                connection.failureText() + QLatin1Char(')'),
            Kind::TimedOut);
    case Failure::Closed:
    case Failure::None:
        throw RouterosApiException(
            QStringLiteral("Réponse du routeur interrompue : connexion perdue avant la fin"),
            Kind::Cut);
    case Failure::Malformed:
        throw RouterosApiException(QStringLiteral("Réponse du routeur illisible (") +
                                       connection.failureText() + QLatin1Char(')'),
                                   Kind::Cut);
    case Failure::TooLarge:
        throw RouterosApiException(QStringLiteral("Réponse du routeur trop longue (") +
                                       connection.failureText() + QLatin1Char(')'),
                                   Kind::Cut);
    }
    throw RouterosApiException(QStringLiteral("Réponse du routeur interrompue"), Kind::Cut);
}

QCoro::Task<QList<RouterosRow>> RouterosApiClient::_readRows(RouterosApiConnection& connection) {
    QList<RouterosRow> rows;
    int sentences = 0;
    for (;;) {
        _lastReadInterrupted = false;
        const QStringList words = co_await _readSentence(connection);
        _log.add(sentenceForLog(words));
        // Only "!done" ends a reply: one that stops before it is not an answer.
        if (_lastReadInterrupted)
            _throwReplyFailure(connection);
        if (words.contains(QStringLiteral("!done")))
            co_return rows;
        if (words.contains(QStringLiteral("!trap"))) {
            QStringList messages;
            for (const QString& word : words)
                if (word.startsWith(QLatin1String("=message=")))
                    messages.append(word.mid(9));
            const QString text = messages.join(QLatin1Char(' '));
            throw RouterosApiException(QStringLiteral("MikroTik : ") +
                                           (text.isEmpty() ? QStringLiteral("!trap") : text),
                                       Kind::Rejected);
        }
        if (++sentences > maxReplyRows)
            throw RouterosApiException(QStringLiteral("Réponse du routeur trop longue (plus de ") +
                                           QString::number(maxReplyRows) +
                                           QStringLiteral(" lignes)"),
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

// ---- Queries -----------------------------------------------------------------------

QCoro::Task<std::optional<RouterosRow>> RouterosApiClient::_query(QString host, QString password,
                                                                  QString command, QString proplist,
                                                                  QString user, QString filterName,
                                                                  QString filterValue) {
    QStringList query;
    query.append(QLatin1Char('?') + filterName + QLatin1Char('=') + filterValue);
    const QList<RouterosRow> rows = co_await _run(host, password, command, proplist, user, query);
    if (rows.isEmpty())
        co_return std::nullopt;
    for (const RouterosRow& row : rows)
        if (row.value(filterName) == filterValue)
            co_return row;
    co_return rows.first(); // a router that ignored the query word
}

QCoro::Task<std::optional<RouterosRow>> RouterosApiClient::fetchActiveSession(QString host,
                                                                              QString apiPassword,
                                                                              QString apiUser,
                                                                              QString userName) {
    co_return co_await _query(host, apiPassword, QStringLiteral("/ip/hotspot/active/print"),
                              QStringLiteral("user,address,mac-address,login-by,uptime,"
                                             "session-time-left,idle-time,bytes-in,bytes-out"),
                              apiUser, QStringLiteral("user"), userName);
}

QCoro::Task<std::optional<RouterosRow>>
RouterosApiClient::fetchActiveSessionByAddress(QString address, QString host, QString apiPassword,
                                               QString apiUser) {
    co_return co_await _query(host, apiPassword, QStringLiteral("/ip/hotspot/active/print"),
                              QStringLiteral("user,address"), apiUser, QStringLiteral("address"),
                              address);
}

QCoro::Task<std::optional<RouterosRow>>
RouterosApiClient::fetchUser(QString host, QString apiPassword, QString apiUser, QString userName) {
    co_return co_await _query(host, apiPassword, QStringLiteral("/ip/hotspot/user/print"),
                              QStringLiteral("name,profile,comment,limit-uptime,limit-bytes-total"),
                              apiUser, QStringLiteral("name"), userName);
}

QCoro::Task<std::optional<RouterosRow>> RouterosApiClient::fetchProfile(QString host,
                                                                        QString apiPassword,
                                                                        QString profileName,
                                                                        QString apiUser) {
    co_return co_await _query(host, apiPassword, QStringLiteral("/ip/hotspot/user/profile/print"),
                              QStringLiteral("name,rate-limit"), apiUser, QStringLiteral("name"),
                              profileName);
}

QCoro::Task<QString> RouterosApiClient::testConnection(QString host, QString apiPassword,
                                                       QString apiUser) {
    const QString portText = QString::number(port);
    {
        // A quick look at the port first, so a closed service answers in seconds.
        QTcpSocket probe;
        const bool reached =
            co_await connectWithin(&probe, host, static_cast<quint16>(port), probeTimeout);
        const QAbstractSocket::SocketError error = probe.error();
        const QString errorText = probe.errorString();
        probe.abort();
        if (!reached) {
            if (socketTimedOut(error))
                co_return QStringLiteral("Port ") + portText + QStringLiteral(" injoignable sur ") +
                    host + QStringLiteral(" : délai dépassé (service API désactivé ou firewall)");
            co_return QStringLiteral("Port ") + portText + QStringLiteral(" injoignable sur ") +
                host + QStringLiteral(" : ") + errorText;
        }
    }

    QString result;
    try {
        const QList<RouterosRow> rows =
            co_await _run(host, apiPassword, QStringLiteral("/system/identity/print"),
                          QStringLiteral("name"), apiUser);
        QString name = QStringLiteral("?");
        if (!rows.isEmpty() &&
            !rows.first().value(QStringLiteral("name")).value_or(QString()).isEmpty())
            name = *rows.first().value(QStringLiteral("name"));
        result = QStringLiteral("OK — routeur : ") + name;
    } catch (const RouterosApiException& error) {
        result = error.message;
    } catch (const std::exception& error) {
        result = QStringLiteral("Échec de la connexion API : ") + QString::fromUtf8(error.what());
    } catch (...) {
        result = QStringLiteral("Échec de la connexion API : erreur inconnue");
    }
    co_return result;
}
