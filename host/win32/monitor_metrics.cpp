#include "monitor_metrics.h"

namespace {
// Shcore's per-monitor DPI exists from Windows 8.1 on: looked up at run time, with the
// system DPI of the screen as the fallback.
UINT monitorDpi(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = [] {
        HMODULE shcore = LoadLibraryW(L"Shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    constexpr int effectiveDpi = 0; // MDT_EFFECTIVE_DPI
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor && getDpiForMonitor &&
        SUCCEEDED(getDpiForMonitor(monitor, effectiveDpi, &dpiX, &dpiY)) && dpiX > 0)
        return dpiX;
    HDC screen = GetDC(nullptr);
    const int systemDpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return systemDpi > 0 ? static_cast<UINT>(systemDpi) : USER_DEFAULT_SCREEN_DPI;
}
} // namespace

MonitorMetrics monitorMetricsAt(POINT point) {
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    MonitorMetrics metrics;
    metrics.scale = monitorDpi(monitor) / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        metrics.workArea =
            PixelRect{work.left, work.top, work.right - work.left, work.bottom - work.top};
    }
    return metrics;
}

WindowGeometry mainWindowGeometry() {
    const MonitorMetrics metrics =
        monitorMetricsAt(POINT{kMainWindowOrigin.x, kMainWindowOrigin.y});
    return computeWindowGeometry(metrics.scale, metrics.workArea);
}
