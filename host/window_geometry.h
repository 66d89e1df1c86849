#pragma once

#include <optional>

// The main window's place on screen, in physical pixels. Plain values with no toolkit or
// system types, so that both the Qt host and the Win32 parts (and their checks, built
// without Qt) share one computation.

struct PixelPoint {
    int x = 0;
    int y = 0;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// A screen area: a monitor's work area (the screen without the task bar).
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// The window's size in device-independent units (96 DPI) and where it is asked to open.
inline constexpr PixelSize kMainWindowSize{440, 780};
inline constexpr PixelPoint kMainWindowOrigin{0, 0};
// Pixels kept free between the window and each edge of the work area.
inline constexpr int kWorkAreaMargin = 20;

// The window's fixed size and position in pixels on a monitor with the given scale
// (DPI / 96): the scaled size, limited to the work area less the margins and centred in
// it. Without a work area, the scaled size at the origin times the scale.
WindowGeometry computeWindowGeometry(double scale, std::optional<PixelRect> workArea,
                                     PixelSize size = kMainWindowSize,
                                     PixelPoint origin = kMainWindowOrigin);
