#include "fixed_window_size.h"

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

bool handleFixedSizeMessage(std::optional<PixelSize> fixedSize, HWND window, UINT message,
                            WPARAM wParam, LPARAM lParam, LRESULT* result) {
    (void)wParam;
    switch (message) {
    case WM_GETMINMAXINFO: {
        if (!fixedSize)
            return false;
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const POINT size{fixedSize->width, fixedSize->height};
        limits->ptMinTrackSize = size;
        limits->ptMaxTrackSize = size;
        limits->ptMaxSize = size;
        *result = 0;
        return true;
    }
    case WM_GETDPISCALEDSIZE: {
        // Asked before a DPI change: the size in pixels stays what it is.
        if (!fixedSize)
            return false;
        auto* size = reinterpret_cast<SIZE*>(lParam);
        size->cx = fixedSize->width;
        size->cy = fixedSize->height;
        *result = TRUE;
        return true;
    }
    case WM_DPICHANGED: {
        auto* suggested = reinterpret_cast<RECT*>(lParam);
        if (!fixedSize) {
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return false;
        }
        RECT current{};
        if (!GetWindowRect(window, &current))
            return false;
        *suggested = RECT{current.left, current.top, current.left + fixedSize->width,
                          current.top + fixedSize->height};
        SetWindowPos(window, nullptr, 0, 0, fixedSize->width, fixedSize->height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return false;
    }
    default:
        return false;
    }
}
