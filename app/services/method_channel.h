#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// A named channel to native code: a method name in, a value or an error out. Native
// handlers register by channel name; a channel without a handler fails every call.
class MethodChannel {
public:
    struct Reply {
        std::optional<QVariant> value; // present on success (may hold a null QVariant)
        QString error;                 // set when the call failed
    };
    using Handler = std::function<Reply(const QString& method, const QVariant& arguments)>;

    explicit MethodChannel(QString name) : _name(std::move(name)) {}

    Reply invokeMethod(const QString& method, const QVariant& arguments = {}) const;

    static void setHandler(const QString& channel, Handler handler);

private:
    QString _name;
};
