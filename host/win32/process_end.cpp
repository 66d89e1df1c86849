#include "process_end.h"

#include <windows.h>

#include <cstdio>

void endProcess(int code) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    // TerminateProcess does not return for the current process.
    ExitProcess(static_cast<UINT>(code));
}
