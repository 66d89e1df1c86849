// Checks the reading of Windows' accessibility settings against the real Win32 API (run
// under wine by run_under_wine.sh): the settings are changed the way the Settings app
// changes them (SystemParametersInfo, SetSysColors, the registry), then read back.
#include "windows_accessibility.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {
int failed = 0;

void check(bool condition, const std::string& what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!condition)
        ++failed;
}

bool setHighContrast(bool on) {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    contrast.dwFlags = on ? HCF_HIGHCONTRASTON : 0;
    return SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(contrast), &contrast, 0) != FALSE;
}

bool setTextScale(DWORD percent) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool written =
        RegSetValueExW(key, L"TextScaleFactor", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&percent), sizeof(percent)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}
} // namespace

int main() {
    using namespace windows_accessibility;

    // High contrast and its colours: "High Contrast Black"'s window, text and highlight.
    // wine keeps no high-contrast flag (it refuses to set one and always reads off): there
    // only the reading of "off" is checked.
    if (setHighContrast(true))
        check(highContrastOn() == std::optional<bool>(true), "high contrast read as on");
    else
        std::printf("skip: this system keeps no high-contrast flag\n");
    const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
    const COLORREF black[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x1A, 0xEB, 0xFF),
                              RGB(0, 0, 0)};
    check(SetSysColors(4, elements, black) != FALSE, "system colours set");
    const ContrastColors colors = systemColors();
    check(colors.window == 0x000000 && colors.windowText == 0xFFFFFF, "window and its text");
    check(colors.highlight == 0x1AEBFF && colors.highlightText == 0x000000,
          "highlight and its text (0xRRGGBB, not Windows' 0xBBGGRR)");
    setHighContrast(false);
    check(highContrastOn() == std::optional<bool>(false), "high contrast read as off");

    // Text size: absent until the user moves the slider, then its percent.
    HKEY accessibility = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", 0, KEY_SET_VALUE,
                      &accessibility) == ERROR_SUCCESS) {
        RegDeleteValueW(accessibility, L"TextScaleFactor");
        RegCloseKey(accessibility);
    }
    check(!textScalePercent(), "no text size set: absent");
    check(setTextScale(150), "text size 150 % set");
    check(textScalePercent() == std::optional<int>(150), "text size read as 150 %");

    // Animations in windows switched off, then on again.
    for (const BOOL animate : {FALSE, TRUE}) {
        check(SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                                    reinterpret_cast<PVOID>(static_cast<INT_PTR>(animate)),
                                    0) != FALSE,
              animate ? "animations switched on" : "animations switched off");
        check(clientAreaAnimation() == std::optional<bool>(animate != FALSE),
              animate ? "animations read as on" : "animations read as off");
    }
    std::printf("%s\n", failed ? "FAILED" : "PASSED");
    return failed ? 1 : 0;
}
