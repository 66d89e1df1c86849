#pragma once

#include "window_geometry.h"

#include <windows.h>

#include <optional>

// What the window's geometry depends on: the scale (DPI / 96) of the monitor nearest to a
// point and that monitor's work area in pixels, when Windows gives it.
struct MonitorMetrics {
    double scale = 1.0;
    std::optional<PixelRect> workArea;
};

MonitorMetrics monitorMetricsAt(POINT point);

// The main window's fixed geometry on the monitor nearest to its requested origin.
WindowGeometry mainWindowGeometry();
