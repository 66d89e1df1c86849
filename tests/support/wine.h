#pragma once

// Whether this Windows program runs under wine. The tests that wine cannot stand for
// Windows in (a stream without end over its loopback, its delivery of a peer's reset) say so
// and skip.
#include <QtGlobal>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

inline bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#else
inline bool runningUnderWine() {
    return false;
}
#endif
