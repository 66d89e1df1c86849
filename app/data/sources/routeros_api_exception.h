#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error the RouterOS API client raises. `message` is written for the user;
// `timeout` tells a router that was unreachable or silent from one that refused;
// `kind` says what went wrong, so that callers can word each case on its own.
class RouterosApiException : public std::exception {
public:
    enum class Kind {
        ServiceRefused, // the router refused the TCP connection: no API service on the port
        Unreachable,    // the connection could not be made (no route, no answer in time)
        TimedOut,       // connected, but the router fell silent or the exchange ran out of time
        Cut,            // the reply ended early, was malformed or went over a limit
        Rejected,       // the router answered with a refusal (login refused, trap)
    };

    RouterosApiException(QString message, Kind kind)
        : RouterosApiException(std::move(message), kind,
                               kind == Kind::ServiceRefused || kind == Kind::Unreachable ||
                                   kind == Kind::TimedOut) {}
    RouterosApiException(QString message, Kind kind, bool timeout)
        : message(std::move(message)), timeout(timeout), kind(kind), _what(this->message.toUtf8()) {
    }

    const char* what() const noexcept override { return _what.constData(); }

    QString message;
    bool timeout = false;
    Kind kind = Kind::Rejected;

private:
    QByteArray _what;
};
