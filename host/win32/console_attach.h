#pragma once

// Gives a GUI program a console for its output, so the debug log can be read from a
// terminal: the console of the process that started it or, when there is none and a
// debugger is present, a console of its own. Call before anything writes output.

enum class ConsoleAttach {
    Parent,  // attached to the console of the parent process
    Created, // a new console, because a debugger is present
    None,    // no console: output written to the console is lost
};

ConsoleAttach attachConsole();
// The same with the debugger's presence given (IsDebuggerPresent above).
ConsoleAttach attachConsole(bool debuggerPresent);
