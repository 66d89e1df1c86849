#include "console_attach.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {
// True when the standard handle already leads somewhere of the user's choosing (a file or a
// pipe the program was started with): such an output stays where it is.
bool isRedirected(DWORD standardHandle) {
    HANDLE handle = GetStdHandle(standardHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool reopenOnConsole(FILE* stream) {
    FILE* reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened;
}

void bindStandardStreams(bool outRedirected, bool errRedirected) {
    const bool outOnConsole = outRedirected || reopenOnConsole(stdout);
    if (!errRedirected && !reopenOnConsole(stderr) && outOnConsole)
        _dup2(_fileno(stdout), _fileno(stderr));
    // The C++ streams follow the C streams that now lead to the console.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}
} // namespace

ConsoleAttach attachConsole() {
    return attachConsole(IsDebuggerPresent() != FALSE);
}

ConsoleAttach attachConsole(bool debuggerPresent) {
    const bool outRedirected = isRedirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = isRedirected(STD_ERROR_HANDLE);
    // Refused with "access denied" when the process already shares its parent's console.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED) {
        bindStandardStreams(outRedirected, errRedirected);
        return ConsoleAttach::Parent;
    }
    if (debuggerPresent && AllocConsole()) {
        bindStandardStreams(false, false);
        return ConsoleAttach::Created;
    }
    return ConsoleAttach::None;
}
