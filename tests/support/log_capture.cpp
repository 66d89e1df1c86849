#include "log_capture.h"

#include <QtGlobal>

namespace {
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
int g_active = 0;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_lines.append(message);
    if (g_previous && qEnvironmentVariableIsSet("VORLA_TEST_ECHO_LOG"))
        g_previous(type, context, message);
}
} // namespace

LogCapture::LogCapture() {
    if (g_active++ == 0) {
        g_lines.clear();
        g_previous = qInstallMessageHandler(handler);
    }
}

LogCapture::~LogCapture() {
    if (--g_active == 0)
        qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const {
    return g_lines;
}

bool LogCapture::contains(const QString& fragment) const {
    return count(fragment) > 0;
}

int LogCapture::count(const QString& fragment) const {
    int n = 0;
    for (const QString& line : g_lines)
        if (line.contains(fragment))
            ++n;
    return n;
}

void LogCapture::clear() {
    g_lines.clear();
}
