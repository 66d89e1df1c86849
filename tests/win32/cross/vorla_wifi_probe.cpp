// Started by test_win32_host: attaches the console as vorla_wifi does, writes a line to
// standard output and standard error, and tells through its exit code what it attached to
// (ConsoleAttach's value). "--debugger" stands for a debugger being present. "--end" ends
// as vorla_wifi does, with code 5 and its last line still in the stream's buffer.
#include "console_attach.h"
#include "process_end.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const bool debugger = std::strstr(commandLine, "--debugger") != nullptr;
    const ConsoleAttach attached = attachConsole(debugger);
    if (std::strstr(commandLine, "--end")) {
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::printf("vorla-probe-end\n");
        endProcess(5);
    }
    std::printf("vorla-probe-out\n");
    std::fflush(stdout);
    std::cerr << "vorla-probe-err" << std::endl;
    return static_cast<int>(attached);
}
