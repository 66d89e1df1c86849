#include "core/theme/windows_accessibility.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace windows_accessibility {

#ifdef _WIN32
namespace {
std::uint32_t rgb(int index) {
    const COLORREF color = GetSysColor(index);
    return (std::uint32_t(GetRValue(color)) << 16) | (std::uint32_t(GetGValue(color)) << 8) |
           std::uint32_t(GetBValue(color));
}
} // namespace

std::optional<bool> highContrastOn() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0))
        return std::nullopt;
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

ContrastColors systemColors() {
    ContrastColors colors;
    colors.window = rgb(COLOR_WINDOW);
    colors.windowText = rgb(COLOR_WINDOWTEXT);
    colors.highlight = rgb(COLOR_HIGHLIGHT);
    colors.highlightText = rgb(COLOR_HIGHLIGHTTEXT);
    colors.buttonFace = rgb(COLOR_BTNFACE);
    colors.buttonText = rgb(COLOR_BTNTEXT);
    colors.grayText = rgb(COLOR_GRAYTEXT);
    colors.hotlight = rgb(COLOR_HOTLIGHT);
    return colors;
}

std::optional<int> textScalePercent() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                     RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return int(value);
}

std::optional<bool> clientAreaAnimation() {
    BOOL animate = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0))
        return std::nullopt;
    return animate != FALSE;
}
#else
std::optional<bool> highContrastOn() {
    return std::nullopt;
}
ContrastColors systemColors() {
    return {};
}
std::optional<int> textScalePercent() {
    return std::nullopt;
}
std::optional<bool> clientAreaAnimation() {
    return std::nullopt;
}
#endif

} // namespace windows_accessibility
