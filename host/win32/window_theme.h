#pragma once

#include <windows.h>

#include <optional>

// The title bar's look: dark when Windows' app mode is dark, the main-window backdrop
// material and rounded corners (Windows versions without these attributes ignore them).

// The app mode from the current user's "AppsUseLightTheme": true for dark (value 0), false
// for light, absent when the value cannot be read.
std::optional<bool> immersiveDarkModeFromRegistry();

using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// Sets the attributes on the window; setAttribute defaults to DwmSetWindowAttribute. The
// dark-mode attribute is left alone when the registry value cannot be read.
void applyWindowTheme(HWND window, SetWindowAttributeFn setAttribute = nullptr);

// Whether a window message says that the colours or the light/dark mode have changed.
bool isThemeChangeMessage(UINT message, LPARAM lParam);
