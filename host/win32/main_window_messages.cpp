#include "main_window_messages.h"

#include "fixed_window_size.h"

#include <dwmapi.h>

bool MainWindowMessages::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result) {
    if (message == WM_NCCREATE) {
        enableNonClientDpiScaling(window);
        return false;
    }
    if (isThemeChangeMessage(message, lParam)) {
        applyWindowTheme(window, _setAttribute);
        return false;
    }
    return handleFixedSizeMessage(_fixedSize, window, message, wParam, lParam, result);
}

bool enableNonClientDpiScaling(HWND window) {
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    static const auto enable = [] {
        HMODULE user32 = GetModuleHandleW(L"User32.dll");
        return user32 ? reinterpret_cast<EnableNonClientDpiScalingFn>(reinterpret_cast<void*>(
                            GetProcAddress(user32, "EnableNonClientDpiScaling")))
                      : nullptr;
    }();
    return enable && enable(window);
}

void setWindowCloaked(HWND window, bool cloaked) {
    constexpr DWORD kCloak = 13; // DWMWA_CLOAK
    const BOOL value = cloaked ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kCloak, &value, sizeof(value));
}
