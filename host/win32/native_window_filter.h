#pragma once

#include "main_window_messages.h"

#include <QAbstractNativeEventFilter>
#include <QString>

#include <windows.h>

#include <functional>

// Hands the main window's messages to MainWindowMessages before Qt handles them. Until the
// window's handle is known, the filter waits for the creation message of the top-level
// window with the given title, so that it also sees that first message.
class NativeWindowFilter : public QAbstractNativeEventFilter {
public:
    explicit NativeWindowFilter(QString title) : _title(std::move(title)) {}

    void setWindow(HWND window) { _window = window; }
    MainWindowMessages& messages() { return _messages; }
    // Called when Windows announces a change of its colours or of the app mode.
    void setThemeChangeHandler(std::function<void()> handler) {
        _themeChanged = std::move(handler);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QString _title;
    HWND _window = nullptr;
    MainWindowMessages _messages;
    std::function<void()> _themeChanged;
};
