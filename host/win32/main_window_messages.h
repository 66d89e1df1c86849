#pragma once

#include "window_geometry.h"
#include "window_theme.h"

#include <windows.h>

#include <optional>

// What the main window does with its own messages on top of the toolkit: non-client DPI
// scaling at creation, the fixed size in pixels, and the title bar's theme whenever Windows'
// colours change.
class MainWindowMessages {
public:
    void setFixedSize(PixelSize size) { _fixedSize = size; }
    std::optional<PixelSize> fixedSize() const { return _fixedSize; }
    // Where the theme attributes go; DwmSetWindowAttribute unless replaced.
    void setWindowAttributeSetter(SetWindowAttributeFn setAttribute) {
        _setAttribute = setAttribute;
    }

    // True when the message is answered here (result in *result); otherwise it goes on to
    // the toolkit or the default window procedure.
    bool handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    std::optional<PixelSize> _fixedSize;
    SetWindowAttributeFn _setAttribute = nullptr;
};

// Scales the title bar and borders with the monitor's DPI. Call on WM_NCCREATE. The
// function exists from Windows 10 1607 on: looked up in User32 at run time; false when it
// is absent or fails.
bool enableNonClientDpiScaling(HWND window);

// Hides (true) or reveals a shown window without unmapping it, so that it appears with
// its first drawn frame rather than empty. Ignored where the system cannot cloak.
void setWindowCloaked(HWND window, bool cloaked);
