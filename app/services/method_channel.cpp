#include "services/method_channel.h"

#include <QHash>

namespace {
QHash<QString, MethodChannel::Handler>& handlers() {
    static QHash<QString, MethodChannel::Handler> h;
    return h;
}
} // namespace

MethodChannel::Reply MethodChannel::invokeMethod(const QString& method,
                                                 const QVariant& arguments) const {
    const auto it = handlers().constFind(_name);
    if (it == handlers().constEnd() || !*it) {
        return Reply{std::nullopt, QStringLiteral("No implementation found for method %1 on "
                                                  "channel %2")
                                       .arg(method, _name)};
    }
    return (*it)(method, arguments);
}

void MethodChannel::setHandler(const QString& channel, Handler handler) {
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}
