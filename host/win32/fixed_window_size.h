#pragma once

#include "window_geometry.h"

#include <windows.h>

#include <optional>

// Keeps a window at one size in pixels: the size limits that Windows asks for (edge
// dragging, maximising) and the DPI messages (moving to a monitor with another DPI).
//
// True when the message is answered (its result in *result). A DPI change is acted on
// here but not answered, so that a toolkit behind this still learns the new DPI; the
// rectangle Windows suggests is rewritten to the window's own place and fixed size.
bool handleFixedSizeMessage(std::optional<PixelSize> fixedSize, HWND window, UINT message,
                            WPARAM wParam, LPARAM lParam, LRESULT* result);
