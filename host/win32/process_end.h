#pragma once

// Ends the process with the code once everything of its own has been released: the C
// streams are flushed, then the process ends without the runtime's DLL detach, which can
// hang there (mingw-w64's C++ runtime waits on a lock that an already-ended thread held).
[[noreturn]] void endProcess(int code);
