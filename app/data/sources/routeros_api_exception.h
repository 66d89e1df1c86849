#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error the RouterOS API client raises. `message` is written for the user;
// `timeout` tells a router that was unreachable or silent from one that refused.
class RouterosApiException : public std::exception {
public:
    RouterosApiException(QString message, bool timeout)
        : message(std::move(message)), timeout(timeout), _what(this->message.toUtf8()) {}

    const char* what() const noexcept override { return _what.constData(); }

    QString message;
    bool timeout = false;

private:
    QByteArray _what;
};
