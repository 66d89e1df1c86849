#pragma once

// Windows' own accessibility settings, read through Win32 (nothing on other systems):
// the high-contrast theme and its colours, the "Text size" of the accessibility settings
// and whether windows animate.

#include <cstdint>
#include <optional>

namespace windows_accessibility {

// The system colours a high-contrast theme sets (GetSysColor), as 0xRRGGBB.
struct ContrastColors {
    std::uint32_t window = 0;
    std::uint32_t windowText = 0;
    std::uint32_t highlight = 0;
    std::uint32_t highlightText = 0;
    std::uint32_t buttonFace = 0;
    std::uint32_t buttonText = 0;
    std::uint32_t grayText = 0;
    std::uint32_t hotlight = 0;
};

// SPI_GETHIGHCONTRAST: whether a high-contrast theme is on (absent where unreadable).
std::optional<bool> highContrastOn();
ContrastColors systemColors();
// HKCU\Software\Microsoft\Accessibility TextScaleFactor, in percent (100 to 225).
std::optional<int> textScalePercent();
// SPI_GETCLIENTAREAANIMATION: false when the user turned animations off.
std::optional<bool> clientAreaAnimation();

} // namespace windows_accessibility
