#include "native_window_filter.h"

namespace {
bool isMainWindowCreation(const MSG& msg, const QString& title) {
    if (msg.message != WM_NCCREATE || !msg.lParam)
        return false;
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(msg.lParam);
    if (create->style & WS_CHILD || create->hwndParent == HWND_MESSAGE || !create->lpszName)
        return false;
    return QString::fromWCharArray(create->lpszName) == title;
}
} // namespace

bool NativeWindowFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* result) {
    if (eventType != "windows_generic_MSG" || !message)
        return false;
    const MSG& msg = *static_cast<const MSG*>(message);
    if (!msg.hwnd)
        return false;
    if (!_window) {
        if (!isMainWindowCreation(msg, _title))
            return false;
        _window = msg.hwnd;
    }
    if (msg.hwnd != _window)
        return false;
    if (_themeChanged && isThemeChangeMessage(msg.message, msg.lParam))
        _themeChanged();
    LRESULT answer = 0;
    if (!_messages.handle(msg.hwnd, msg.message, msg.wParam, msg.lParam, &answer))
        return false;
    *result = answer;
    return true;
}
