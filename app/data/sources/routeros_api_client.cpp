#include "data/sources/routeros_api_client.h"

#include "core/utils/log.h"
#include "core/utils/socket_connect.h"

#include <QCryptographicHash>

#include <QCoroTimer>

#include <stdexcept>
#include <typeinfo>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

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

bool socketTimedOut(const QAbstractSocket& socket) {
    return socket.error() == QAbstractSocket::UnknownSocketError ||
           socket.error() == QAbstractSocket::SocketTimeoutError;
}

} // namespace

void RouterosApiClient::_DeleteLater::operator()(QTcpSocket* socket) const {
    socket->abort();
    socket->deleteLater();
}

RouterosApiClient::RouterosApiClient() = default;

RouterosApiClient::~RouterosApiClient() {
    for (const auto& connection : std::as_const(_subscription))
        QObject::disconnect(connection);
}

// ---- Wire format -------------------------------------------------------------------

void RouterosApiClient::_writeWord(QByteArray& buffer, const QString& word) {
    const QByteArray bytes = word.toUtf8();
    const auto n = static_cast<quint32>(bytes.size());
    if (n < 0x80) {
        buffer.append(char(n));
    } else if (n < 0x4000) {
        buffer.append(char((n >> 8) | 0x80));
        buffer.append(char(n & 0xFF));
    } else {
        // The client's own words stay far below 0x200000, the end of the three-byte form.
        buffer.append(char((n >> 16) | 0xC0));
        buffer.append(char((n >> 8) & 0xFF));
        buffer.append(char(n & 0xFF));
    }
    buffer.append(bytes);
}

QCoro::Task<bool> RouterosApiClient::_waitForData() {
    while (_rxPos >= _rxBuffer.size()) {
        if (_disconnected)
            co_return false;
        auto waiter = std::make_shared<OneShotSignal>();
        _dataWaiter = waiter;
        const bool woken = co_await waiter->wait(readTimeout);
        if (_dataWaiter == waiter)
            _dataWaiter.reset();
        if (!woken)
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<quint8>> RouterosApiClient::_readByte() {
    if (!co_await _waitForData())
        co_return std::nullopt;
    const auto byte = static_cast<quint8>(_rxBuffer.at(_rxPos));
    _consume(1);
    co_return byte;
}

QCoro::Task<std::optional<QString>> RouterosApiClient::_readWord() {
    const auto first = co_await _readByte();
    if (!first)
        co_return std::nullopt;
    const quint8 f = *first;
    if (f == 0x00)
        co_return QString();
    // 0xF0 and above start the five-byte form, far beyond any word a reply holds.
    if (f >= 0xF0)
        co_return std::nullopt;

    qint64 length = 0;
    int further = 0;
    if (f >= 0xE0) {
        length = f & 0x1F;
        further = 3;
    } else if (f >= 0xC0) {
        length = f & 0x3F;
        further = 2;
    } else if (f >= 0x80) {
        length = f & 0x7F;
        further = 1;
    } else {
        length = f;
    }
    for (int i = 0; i < further; ++i) {
        const auto byte = co_await _readByte();
        if (!byte)
            co_return std::nullopt;
        length = (length << 8) | *byte;
    }
    // Refused before anything is allocated for it.
    if (length > maxWordLength)
        co_return std::nullopt;

    QByteArray bytes;
    bytes.reserve(length);
    while (bytes.size() < length) {
        if (!co_await _waitForData())
            co_return std::nullopt;
        const qsizetype take =
            std::min<qsizetype>(length - bytes.size(), _rxBuffer.size() - _rxPos);
        bytes.append(_rxBuffer.constData() + _rxPos, take);
        _consume(take);
    }
    co_return QString::fromUtf8(bytes); // malformed sequences become U+FFFD
}

void RouterosApiClient::_consume(qsizetype count) {
    // A read position instead of removing from the front: taking bytes one by one from a
    // large buffer would move all of it every time.
    _rxPos += count;
    if (_rxPos >= _rxBuffer.size()) {
        _clearReceived();
    } else if (_rxPos > 64 * 1024 && _rxPos * 2 > _rxBuffer.size()) {
        _rxBuffer.remove(0, _rxPos);
        _rxPos = 0;
    }
}

void RouterosApiClient::_clearReceived() {
    _rxBuffer.clear();
    _rxPos = 0;
}

QCoro::Task<QStringList> RouterosApiClient::_readSentence() {
    QStringList words;
    qint64 sentenceBytes = 0;
    for (;;) {
        const auto word = co_await _readWord();
        // A sentence that never ends is cut like one that stops: no reply is this long.
        if (word)
            sentenceBytes += word->size();
        if (!word || sentenceBytes > maxBufferedBytes) {
            _lastReadInterrupted = true;
            _ajouterLog(QStringLiteral("[recv] phrase interrompue (timeout ou connexion perdue)"));
            co_return words;
        }
        if (word->isEmpty())
            co_return words;
        words.append(*word);
    }
}

// ---- Session -----------------------------------------------------------------------

QString RouterosApiClient::_ApiResponse::errorText() const {
    if (!message.isEmpty())
        return message;
    if (!ret.isEmpty())
        return QStringLiteral("ret=") + ret;
    return QStringLiteral("!trap");
}

// A hotspot user name is the voucher code, which logs in by itself: the exchange log
// keeps the shape of what was sent and received but never the names.
QString RouterosApiClient::_maskedForLog(const QString& word) {
    static const QStringList secretPrefixes{QStringLiteral("?user="), QStringLiteral("?name="),
                                            QStringLiteral("=user="), QStringLiteral("=name="),
                                            QStringLiteral("=password=")};
    for (const QString& prefix : secretPrefixes)
        if (word.startsWith(prefix) && word.size() > prefix.size())
            return prefix + QStringLiteral("<masqué>");
    return word;
}

QString RouterosApiClient::_maskedForLog(const QStringList& words, const QString& separator) {
    QStringList masked;
    masked.reserve(words.size());
    for (const QString& word : words)
        masked.append(_maskedForLog(word));
    return masked.join(separator);
}

void RouterosApiClient::_ajouterLog(const QString& entry) {
    _log.append(entry);
    while (_log.size() > maxLogEntries)
        _log.removeFirst();
}

QString RouterosApiClient::logDump() const {
    return _log.join(QLatin1Char('\n'));
}

QCoro::Task<> RouterosApiClient::_acquireBusy() {
    // No limit of its own: the running exchange is bounded by its connect and read limits.
    while (_busy) {
        const auto busy = _busy;
        co_await busy->wait(Duration(-1));
    }
    _busy = std::make_shared<OneShotSignal>();
}

void RouterosApiClient::_releaseBusy() {
    if (const auto busy = std::exchange(_busy, nullptr))
        busy->complete();
}

QCoro::Task<QList<RouterosRow>> RouterosApiClient::_run(QString host, QString password,
                                                        QString command, QString proplist,
                                                        QString user, QStringList query) {
    co_await _acquireBusy();

    QList<RouterosRow> rows;
    std::exception_ptr failure;
    try {
        co_await _connect(host);
        co_await _login(user, password);

        QString entry = QStringLiteral("[send] ") + command + QStringLiteral(" (.proplist=") +
                        proplist + QStringLiteral(")");
        if (!query.isEmpty())
            entry += QStringLiteral("  ") + _maskedForLog(query, QStringLiteral(" "));
        _ajouterLog(entry);

        QByteArray sentence;
        _writeWord(sentence, command);
        _writeWord(sentence, QStringLiteral(".proplist=") + proplist);
        for (const QString& word : std::as_const(query))
            _writeWord(sentence, word);
        sentence.append('\0');
        if (!_socket || _disconnected || _socket->write(sentence) != sentence.size())
            throw RouterosApiException(
                QStringLiteral("Connexion perdue pendant l'échange avec le routeur"),
                RouterosApiException::Kind::Cut);

        rows = co_await _readRows();
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const auto [type, text] = describe(failure);
        _ajouterLog(QStringLiteral("[error] ") + type + QStringLiteral(": ") + text);
        qCDebug(lcVorla).noquote() << QStringLiteral("RouterosApiClient — échec ") + command +
                                          QStringLiteral(" sur ") + host + QLatin1Char(':') +
                                          QString::number(port) + QLatin1Char('\n') + logDump();
        co_await close();
        _releaseBusy();
        std::rethrow_exception(failure);
    }

    co_await close();
    _releaseBusy();
    co_return rows;
}

QCoro::Task<> RouterosApiClient::_connect(QString host) {
    if (!_disconnected)
        co_return;

    const QString target = host + QLatin1Char(':') + QString::number(port);
    _ajouterLog(QStringLiteral("[connect] TCP vers ") + target + QStringLiteral("…"));
    _clearReceived();

    std::unique_ptr<QTcpSocket, _DeleteLater> socket(new QTcpSocket);
    const bool connected =
        co_await connectWithin(socket.get(), host, static_cast<quint16>(port), connectTimeout);
    if (!connected) {
        const QString cause = socketTimedOut(*socket) ? kTimedOut : socket->errorString();
        _ajouterLog(QStringLiteral("[connect] ÉCHEC : ") + cause);
        throw RouterosApiException(
            QStringLiteral("Routeur injoignable à ") + target +
                QStringLiteral(" — vérifiez l'adresse, que le téléphone est sur le WiFi du "
                               "routeur et que le service API RouterOS est activé (cause : ") +
                cause + QStringLiteral(")"),
            socket->error() == QAbstractSocket::ConnectionRefusedError
                ? RouterosApiException::Kind::ServiceRefused
                : RouterosApiException::Kind::Unreachable);
    }

    _socket = std::move(socket);
    _disconnected = false;
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    QTcpSocket* s = _socket.get();
    _subscription = {
        QObject::connect(s, &QIODevice::readyRead, s, [this] { _onReadyRead(); }),
        QObject::connect(s, &QAbstractSocket::errorOccurred, s,
                         [this] {
                             _drainSocket();
                             _socketClosed();
                         }),
        QObject::connect(s, &QAbstractSocket::disconnected, s,
                         [this] {
                             _drainSocket();
                             _socketClosed();
                         }),
    };
    _drainSocket(); // anything that came with the connection itself

    co_await QCoro::sleepFor(settlePause);
    _clearReceived(); // whatever the router said before the login is not part of it
}

void RouterosApiClient::_drainSocket() {
    if (!_socket || _socket->bytesAvailable() <= 0)
        return;
    _rxBuffer.append(_socket->readAll());
    // No reply comes near this much unread data; a peer that floods the connection is cut
    // off rather than allowed to fill the memory.
    if (_rxBuffer.size() - _rxPos > maxBufferedBytes) {
        _clearReceived();
        _socket->abort();
        _socketClosed();
    }
}

void RouterosApiClient::_onReadyRead() {
    _drainSocket();
    if (_dataWaiter && _dataWaiter->isPending())
        _dataWaiter->complete();
}

void RouterosApiClient::_socketClosed() {
    _disconnected = true;
    if (const auto waiter = std::exchange(_dataWaiter, nullptr))
        waiter->complete();
}

QCoro::Task<> RouterosApiClient::close() {
    auto socket = std::move(_socket);
    const auto subscription = std::exchange(_subscription, {});
    _socketClosed();
    for (const auto& connection : subscription)
        QObject::disconnect(connection);
    socket.reset(); // aborts at once, in both directions
    _clearReceived();
    co_return;
}

void RouterosApiClient::_writeLogin(QByteArray& buffer, const QString& user,
                                    const QString& password,
                                    const std::optional<QString>& response) {
    _writeWord(buffer, QStringLiteral("/login"));
    _writeWord(buffer, QStringLiteral("=name=") + user);
    if (response)
        _writeWord(buffer, QStringLiteral("=response=") + *response);
    else
        _writeWord(buffer, QStringLiteral("=password=") + password);
    buffer.append('\0');
    if (!_socket || _disconnected || _socket->write(buffer) != buffer.size())
        throw RouterosApiException(QStringLiteral("Connexion perdue pendant le login"),
                                   RouterosApiException::Kind::Cut);
}

QCoro::Task<RouterosApiClient::_ApiResponse> RouterosApiClient::_readResponse() {
    _lastReadInterrupted = false;
    const QStringList words = co_await _readSentence();
    _ajouterLog(QStringLiteral("[recv] ") + (words.isEmpty() ? QStringLiteral("(phrase vide)")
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

QCoro::Task<> RouterosApiClient::_login(QString user, QString password) {
    _ajouterLog(QStringLiteral("[send] /login, =name=") + user +
                QStringLiteral(", =password=<masqué>"));
    QByteArray plain;
    _writeLogin(plain, user, password, std::nullopt);
    const _ApiResponse reply = co_await _readResponse();

    if (reply.done && !reply.trap && reply.ret.isEmpty()) {
        _ajouterLog(QStringLiteral("[login] OK"));
        co_return;
    }
    if (reply.done && !reply.trap) {
        _ajouterLog(QStringLiteral("[login] défi reçu (") + reply.ret +
                    QStringLiteral("), envoi réponse MD5"));
        QByteArray challenge;
        _writeLogin(challenge, user, password, _challengeResponse(reply.ret, password));
        const _ApiResponse second = co_await _readResponse();
        if (second.done && !second.trap) {
            _ajouterLog(QStringLiteral("[login] OK (challenge)"));
            co_return;
        }
        throw RouterosApiException(QStringLiteral("Login API refusé : ") + second.errorText() +
                                       QStringLiteral(" (vérifiez identifiant/mot de passe)"),
                                   RouterosApiException::Kind::Rejected);
    }
    if (_lastReadInterrupted) {
        _ajouterLog(QStringLiteral("[login] PAS DE RÉPONSE (délai dépassé ou connexion perdue)"));
        throw RouterosApiException(QStringLiteral("Pas de réponse du routeur (délai dépassé — API "
                                                  "RouterOS désactivée ou mauvais port/adresse)"),
                                   _disconnected ? RouterosApiException::Kind::Cut
                                                 : RouterosApiException::Kind::TimedOut,
                                   true);
    }
    if (reply.trap || !reply.message.isEmpty()) {
        _ajouterLog(QStringLiteral("[login] REFUSÉ : ") + reply.errorText());
        throw RouterosApiException(
            QStringLiteral("Login API refusé : ") + reply.errorText() +
                QStringLiteral(" (vérifiez identifiant/mot de passe dans Paramètres)"),
            RouterosApiException::Kind::Rejected);
    }
    _ajouterLog(QStringLiteral("[login] RÉPONSE INATTENDUE : ") + reply.errorText());
    throw RouterosApiException(QStringLiteral("Réponse inattendue du routeur : ") +
                                   reply.errorText(),
                               RouterosApiException::Kind::Rejected);
}

QString RouterosApiClient::_challengeResponse(const QString& challenge, const QString& password) {
    QByteArray input(1, '\0');
    input.append(password.toUtf8());
    input.append(_hexToBytes(challenge));
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Md5);
    return QStringLiteral("00") + QString::fromLatin1(digest.toHex());
}

QByteArray RouterosApiClient::_hexToBytes(const QString& hex) {
    const auto digit = [](QChar c) -> int {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            return c.unicode() - 'a' + 10;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            return c.unicode() - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex.at(i));
        const int low = digit(hex.at(i + 1));
        if (high < 0 || low < 0)
            throw std::invalid_argument((QStringLiteral("défi hexadécimal invalide : \"") +
                                         hex.mid(i, 2) + QLatin1Char('"'))
                                            .toStdString());
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

QCoro::Task<QList<RouterosRow>> RouterosApiClient::_readRows() {
    QList<RouterosRow> rows;
    for (;;) {
        const QStringList words = co_await _readSentence();
        _ajouterLog(QStringLiteral("[recv] ") + (words.isEmpty()
                                                     ? QStringLiteral("(phrase vide)")
                                                     : _maskedForLog(words, QStringLiteral(", "))));
        if (words.isEmpty() || words.contains(QStringLiteral("!done")))
            co_return rows;
        if (words.contains(QStringLiteral("!trap"))) {
            QStringList messages;
            for (const QString& word : words)
                if (word.startsWith(QLatin1String("=message=")))
                    messages.append(word.mid(9));
            const QString text = messages.join(QLatin1Char(' '));
            throw RouterosApiException(QStringLiteral("MikroTik : ") +
                                           (text.isEmpty() ? QStringLiteral("!trap") : text),
                                       RouterosApiException::Kind::Rejected);
        }
        if (words.first() != QLatin1String("!re"))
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
        std::unique_ptr<QTcpSocket, _DeleteLater> probe(new QTcpSocket);
        const bool reached =
            co_await connectWithin(probe.get(), host, static_cast<quint16>(port), probeTimeout);
        if (!reached) {
            if (socketTimedOut(*probe))
                co_return QStringLiteral("Port ") + portText + QStringLiteral(" injoignable sur ") +
                    host + QStringLiteral(" : délai dépassé (service API désactivé ou firewall)");
            co_return QStringLiteral("Port ") + portText + QStringLiteral(" injoignable sur ") +
                host + QStringLiteral(" : ") + probe->errorString();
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
