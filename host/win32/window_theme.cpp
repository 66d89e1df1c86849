#include "window_theme.h"

#include <dwmapi.h>

namespace {
constexpr DWORD kImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD kCornerPreference = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD kSystemBackdrop = 38;    // DWMWA_SYSTEMBACKDROP_TYPE
constexpr int kRoundCorners = 2;         // DWMWCP_ROUND
constexpr int kMainWindowBackdrop = 2;   // DWMSBT_MAINWINDOW
} // namespace

std::optional<bool> immersiveDarkModeFromRegistry() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value == 0;
}

void applyWindowTheme(HWND window, SetWindowAttributeFn setAttribute) {
    if (!setAttribute)
        setAttribute = DwmSetWindowAttribute;
    if (const std::optional<bool> dark = immersiveDarkModeFromRegistry()) {
        const BOOL darkMode = *dark ? TRUE : FALSE;
        setAttribute(window, kImmersiveDarkMode, &darkMode, sizeof(darkMode));
    }
    setAttribute(window, kSystemBackdrop, &kMainWindowBackdrop, sizeof(kMainWindowBackdrop));
    setAttribute(window, kCornerPreference, &kRoundCorners, sizeof(kRoundCorners));
}

bool isThemeChangeMessage(UINT message, LPARAM lParam) {
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    // Switching between light and dark app mode is announced as this setting.
    if (message == WM_SETTINGCHANGE && lParam) {
        const auto* area = reinterpret_cast<const wchar_t*>(lParam);
        return lstrcmpiW(area, L"ImmersiveColorSet") == 0;
    }
    return false;
}
