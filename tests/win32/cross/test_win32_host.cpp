// Checks the host's Win32 parts against the real Win32 API (run under wine by
// run_under_wine.sh): the geometry on the monitor Windows reports, the fixed size against
// resize, maximise and DPI-change requests, the title bar's theme from the registry, the
// COM apartment, the console attach and the end of a GUI program, and vorla_wifi.exe's
// resources.
//
//   test_win32_host --geometry WxH+X+Y --scale S --work-area L,T,W,H [--probe PATH]
#include "com_apartment.h"
#include "console_attach.h"
#include "main_window_messages.h"
#include "monitor_metrics.h"
#include "window_geometry.h"
#include "window_theme.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {
// Both counters change only in check(). main() turns failed into the exit code, so a check that is
// bypassed counts neither way.
int passed = 0;
int failed = 0;

// Records one result and carries on after a failure, so one run reports every failing check it
// reaches.
void check(bool condition, const std::string& what) {
    if (condition) {
        ++passed;
        std::printf("ok: %s\n", what.c_str());
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what.c_str());
    }
    // A redirected stdout is normally block-buffered. Flushing after each line keeps the results
    // printed so far if a later Win32 call ends the process.
    std::fflush(stdout);
}

// Gives WIDTHxHEIGHT+LEFT+TOP, the form --geometry uses, so rectangles can be compared as text and
// printed when they differ. For example, left 100, top 50, right 500, bottom 350 gives
// "400x300+100+50".
std::string describe(const RECT& rect) {
    char text[96];
    std::snprintf(text, sizeof(text), "%ldx%ld+%ld+%ld", rect.right - rect.left,
                  rect.bottom - rect.top, rect.left, rect.top);
    return text;
}

// Turns position and size into edges first, so a WindowGeometry and the RECT of a window at the
// same place give identical text.
std::string describe(const WindowGeometry& geometry) {
    return describe(
        RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height});
}

// Returns the outer rectangle in screen coordinates, title bar and borders included, or all zeros
// if the call fails.
RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// ---- The geometry on the monitor Windows reports.

void checkGeometry(const std::string& expectedGeometry, double expectedScale,
                   const std::string& expectedWorkArea) {
    // The origin of the virtual screen belongs to the primary monitor, so this asks for that
    // monitor's metrics.
    const MonitorMetrics metrics = monitorMetricsAt(POINT{0, 0});
    // The comparison is exact, with no tolerance. Scales such as 1.25 or 1.5 have exact binary
    // forms, so parsing them from the command line loses nothing.
    check(metrics.scale == expectedScale, "monitor scale " + std::to_string(metrics.scale) +
                                              " (expected " + std::to_string(expectedScale) + ")");
    // Stays "none" when no work area is reported, so the check fails with a readable message
    // instead of reading an absent value. The four numbers are left, top, width and height, not
    // the four edges.
    std::string workArea = "none";
    if (metrics.workArea)
        workArea = std::to_string(metrics.workArea->left) + "," +
                   std::to_string(metrics.workArea->top) + "," +
                   std::to_string(metrics.workArea->width) + "," +
                   std::to_string(metrics.workArea->height);
    check(workArea == expectedWorkArea,
          "work area " + workArea + " (expected " + expectedWorkArea + ")");
    const std::string geometry = describe(mainWindowGeometry());
    check(geometry == expectedGeometry,
          "main window geometry " + geometry + " (expected " + expectedGeometry + ")");
}

// ---- A window that handles its messages as the main window does.

MainWindowMessages windowMessages;
// Attribute and value pairs in the order they were set. Each theme step clears the list first, so
// it sees only its own calls.
std::vector<std::pair<DWORD, int>> attributesSet;

// Takes the place of the function that sets window attributes and notes each call instead. At most
// the size of an int is copied, and number starts at zero, so a shorter value leaves the remaining
// bytes zero.
HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    int number = 0;
    std::memcpy(&number, value, size < sizeof(number) ? size : sizeof(number));
    attributesSet.emplace_back(attribute, number);
    return S_OK;
}

// When handle() returns true the message is finished and result is the answer. Other messages go
// on to Windows' default handling.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (windowMessages.handle(window, message, wParam, lParam, &result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The style has neither a sizing border nor a maximise box, so the later checks send their resize
// and maximise requests from code.
HWND createMainWindow(const WindowGeometry& geometry) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VorlaWin32HostCheck";
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&windowClass);
    // The size and the setter must be in place before CreateWindowExW, which already sends
    // messages to windowProc before it returns.
    windowMessages.setFixedSize(PixelSize{geometry.width, geometry.height});
    windowMessages.setWindowAttributeSetter(recordAttribute);
    return CreateWindowExW(0, windowClass.lpszClassName, L"Vorla Wifi",
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, geometry.x,
                           geometry.y, geometry.width, geometry.height, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

// The steps build on one another: each expects the window at its original size, and the DPI step
// also compares its place, so a step that may move the window has to put it back.
void checkFixedSize(HWND window, const WindowGeometry& geometry) {
    const std::string fixed = describe(geometry);
    check(describe(windowRect(window)) == fixed, "created at " + describe(windowRect(window)));

    // SWP_NOMOVE makes Windows ignore the two zeros given as position. Only the larger size is
    // requested, and the unchanged rectangle shows it was refused.
    SetWindowPos(window, nullptr, 0, 0, geometry.width + 300, geometry.height + 200,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    check(describe(windowRect(window)) == fixed,
          "a resize request leaves " + describe(windowRect(window)));

    // Starting from zeros and sending the message directly means that the limits checked were
    // written while the message was handled, not filled in by Windows beforehand.
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    check(limits.ptMinTrackSize.x == geometry.width && limits.ptMaxTrackSize.x == geometry.width &&
              limits.ptMinTrackSize.y == geometry.height &&
              limits.ptMaxTrackSize.y == geometry.height && limits.ptMaxSize.x == geometry.width &&
              limits.ptMaxSize.y == geometry.height,
          "size limits are the fixed size");

    // WM_SYSCOMMAND with SC_MAXIMIZE is the request the system menu makes. Only the size is
    // compared, because maximising may move the window.
    ShowWindow(window, SW_SHOWNORMAL);
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    const RECT maximised = windowRect(window);
    check(maximised.right - maximised.left == geometry.width &&
              maximised.bottom - maximised.top == geometry.height,
          "maximised keeps the size: " + describe(maximised));
    // Maximising may have moved the window, so it is restored and put back at its first position
    // before the next steps.
    ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, nullptr, geometry.x, geometry.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Minimising goes through window position changes too, so holding the size fixed must not
    // block it.
    ShowWindow(window, SW_MINIMIZE);
    check(IsIconic(window) != FALSE, "can be minimised");
    ShowWindow(window, SW_RESTORE);

    // Moved to a monitor at 200 %: Windows suggests twice the size somewhere else.
    const RECT before = windowRect(window);
    // 192 DPI is twice the base of 96, hence twice the size. The handler has to write the fixed
    // size over this value and answer TRUE, which tells Windows to use the size given back.
    SIZE scaled{geometry.width * 2, geometry.height * 2};
    constexpr UINT getDpiScaledSize = 0x02E4;
    const LRESULT answered = SendMessageW(window, getDpiScaledSize, MAKEWPARAM(192, 192),
                                          reinterpret_cast<LPARAM>(&scaled));
    check(answered == TRUE && scaled.cx == geometry.width && scaled.cy == geometry.height,
          "the size asked for at another DPI is the fixed size");
    // The rectangle differs in both place and size, so following either part would show. A 400x300
    // window at 100,50 would get the suggestion 800x600+150+90.
    RECT suggested{before.left + 50, before.top + 40, before.left + 50 + geometry.width * 2,
                   before.top + 40 + geometry.height * 2};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    check(describe(windowRect(window)) == describe(before),
          "a DPI change keeps the pixel size and the place: " + describe(windowRect(window)));
    // The handler must also rewrite the caller's rectangle in place, so whoever reads it after the
    // message finds the window's current bounds.
    check(describe(suggested) == describe(before), "the suggested rectangle is the window's own");
}

// ---- The title bar's theme from AppsUseLightTheme, in wine's own registry.

const wchar_t* const kPersonalize =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// A null pointer removes the value, which is how the "missing" case is produced. Otherwise the
// DWORD is written under the current user's key.
void setAppsUseLightTheme(const DWORD* value) {
    if (value)
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, value,
                        sizeof(*value));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
}

// Each pair is followed by a space, the last one included, so the expected strings end with a
// space as well. The order of the calls is part of the comparison.
std::string describe(const std::vector<std::pair<DWORD, int>>& attributes) {
    std::string text;
    for (const auto& [attribute, value] : attributes)
        text += std::to_string(attribute) + "=" + std::to_string(value) + " ";
    return text;
}

// Checks the registry decision, then the attributes from a direct call, then the same attributes
// when window messages trigger them. Attribute 20 follows the decision, 1 for dark and 0 for
// light, and is not set at all when there is no decision. Attributes 38 and 33 are set to 2 in all
// three cases.
void checkTheme(HWND window) {
    struct Case {
        const char* name;
        std::optional<DWORD> value;
        std::optional<bool> dark;
        std::string attributes;
    };
    const Case cases[] = {
        {"AppsUseLightTheme = 0", 0, true, "20=1 38=2 33=2 "},
        {"AppsUseLightTheme = 1", 1, false, "20=0 38=2 33=2 "},
        {"AppsUseLightTheme missing", std::nullopt, std::nullopt, "38=2 33=2 "},
    };
    for (const Case& c : cases) {
        // An empty optional becomes a null pointer, which makes setAppsUseLightTheme delete the
        // value left by the case before.
        setAppsUseLightTheme(c.value ? &*c.value : nullptr);
        check(immersiveDarkModeFromRegistry() == c.dark,
              std::string(c.name) + ": dark mode decision");
        // The window was given the same recorder, so messages it handled earlier may have left
        // entries here.
        attributesSet.clear();
        applyWindowTheme(window, recordAttribute);
        check(describe(attributesSet) == c.attributes,
              std::string(c.name) + ": attributes " + describe(attributesSet));
    }

    // Every colourisation change applies the current setting again.
    const DWORD dark = 0;
    setAppsUseLightTheme(&dark);
    attributesSet.clear();
    // SendMessageW returns only once the window has handled the message, so the list can be read
    // on the next line.
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    check(describe(attributesSet) == "20=1 38=2 33=2 ", "colourisation change applies dark mode");
    const DWORD light = 1;
    setAppsUseLightTheme(&light);
    attributesSet.clear();
    // The text in lParam names the setting that changed. "ImmersiveColorSet" must apply the theme
    // again, while "intl", sent below, must leave the recorded list empty.
    SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    check(describe(attributesSet) == "20=0 38=2 33=2 ", "app mode change applies light mode");
    attributesSet.clear();
    SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    check(attributesSet.empty(), "another setting change leaves the theme alone");
    setAppsUseLightTheme(nullptr);
}

// ---- COM.

void checkComApartment() {
    // The object must stay alive through the checks below, since they examine the apartment it set
    // up on this thread.
    const ComApartment com;
    check(com.initialised(), "COM initialised");
    // Asking for the multithreaded model on a thread that already has a single-threaded apartment
    // fails with RPC_E_CHANGED_MODE, which reveals the current model without changing it.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    check(again == RPC_E_CHANGED_MODE, "the thread is a single-threaded apartment");
    // Only a successful CoInitializeEx, S_FALSE included, needs a matching CoUninitialize. The
    // expected failure must not be balanced, or it would undo com's own initialisation.
    if (SUCCEEDED(again))
        CoUninitialize();
}

// ---- The console attach of the GUI program.

// Runs the probe and returns its exit code (-1 when it could not run).
int runProbe(const std::wstring& probe, const wchar_t* arguments, DWORD flags) {
    // The quotes keep a path with spaces together as the first argument. The string is not const
    // because CreateProcessW may write into the command line buffer it is given.
    std::wstring commandLine = L"\"" + probe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &process))
        return -1;
    // Waits at most 60 seconds. For a process still running after that, GetExitCodeProcess gives
    // STILL_ACTIVE (259) instead of a real exit code.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Opens CONOUT$, which leads to this process's console even when standard output is redirected.
// The cells are read from the top left as one run without line breaks, so an 80 by 25 buffer gives
// 2000 characters and a word wrapped at the edge is still found whole. Without a console the
// result is empty.
std::wstring consoleText() {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring text;
    if (GetConsoleScreenBufferInfo(console, &info)) {
        text.resize(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y);
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(text.size()),
                                    COORD{0, 0}, &read);
        text.resize(read);
    }
    CloseHandle(console);
    return text;
}

void checkConsole(const std::wstring& probe) {
    // A console of this process's own, so that what the probe writes can be read back; the
    // standard handles of this process keep leading where they led.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // AllocConsole can replace the standard handles, so both are saved now and put back once the
    // console is released.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // A process can have only one console, so AllocConsole would fail while an earlier one was
    // still attached.
    FreeConsole();
    const bool ownConsole = AllocConsole() != FALSE;
    check(ownConsole, "a console for the check");
    // The probe's exit code is the ConsoleAttach value it obtained. A probe that could not start
    // gives -1.
    const int attached = runProbe(probe, L"", 0);
    check(attached == static_cast<int>(ConsoleAttach::Parent),
          "the program attaches to its parent's console (" + std::to_string(attached) + ")");
    // runProbe has waited for the probe to end, so its output is already on the screen when it is
    // read.
    const std::wstring text = consoleText();
    check(text.find(L"vorla-probe-out") != std::wstring::npos,
          "its standard output reaches the parent's console");
    check(text.find(L"vorla-probe-err") != std::wstring::npos,
          "its standard error reaches the parent's console");
    // 5 is the code the probe passes to endProcess, so another value means it ended some other
    // way.
    const int ended = runProbe(probe, L"--end", 0);
    check(ended == 5, "the program ends with its own code (" + std::to_string(ended) + ")");
    // The screen may still show the first run's lines. This marker is written only with --end, so
    // it can only come from the second run.
    check(consoleText().find(L"vorla-probe-end") != std::wstring::npos,
          "what it wrote last is flushed before it ends");
    // This must come before the two detached runs: while this process has a console, the probe
    // could still attach to it as its parent's.
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);

    const int alone = runProbe(probe, L"", DETACHED_PROCESS);
    check(alone == static_cast<int>(ConsoleAttach::None),
          "no parent console and no debugger: no console (" + std::to_string(alone) + ")");
    // Differs from the run above only in the argument, so the new console results from the
    // debugger flag alone.
    const int debugged = runProbe(probe, L"--debugger", DETACHED_PROCESS);
    check(debugged == static_cast<int>(ConsoleAttach::Created),
          "no parent console, a debugger: a new console (" + std::to_string(debugged) + ")");
}

// ---- vorla_wifi.exe's resources.

std::wstring versionText(const std::vector<char>& block, const wchar_t* name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040c04b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return {};
    return static_cast<const wchar_t*>(value);
}

// Used for printed messages only; the comparisons are made on the wide text. Characters outside
// ASCII become '?'.
std::string narrow(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text)
        result += c < 128 ? static_cast<char>(c) : '?';
    return result;
}

#pragma pack(push, 2)
// Matches the icon group's layout in the program byte for byte, which needs the 2-byte packing. An
// entry then takes 14 bytes and the first starts at offset 6; default alignment would give 16 and
// 8, and misread the entries.
struct IconGroupEntry {
    // One byte cannot hold 256, so the format stores 0 for that width.
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup {
    WORD reserved;
    WORD type;
    WORD count;
    // Declared with one element, but count entries follow one another in the resource, and the
    // loop in checkResources reads that many.
    IconGroupEntry entries[1];
};
#pragma pack(pop)

void checkResources(const std::wstring& program) {
    DWORD handle = 0;
    // A size of 0 means no version information was found. The test below then stops before calling
    // GetFileVersionInfoW with an empty buffer.
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    std::vector<char> block(size);
    const bool read = size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, block.data());
    check(read, "version information read back");
    if (read) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
        // MAKELONG takes the low word first, so MAKELONG(2, 1) holds 1.2 and MAKELONG(4, 0) holds
        // 0.4, together 1.2.0.4. fixed points into block and stays null if the query fails, which
        // the first operand catches.
        check(fixed && fixed->dwFileVersionMS == MAKELONG(2, 1) &&
                  fixed->dwFileVersionLS == MAKELONG(4, 0) &&
                  fixed->dwProductVersionMS == MAKELONG(2, 1) &&
                  fixed->dwProductVersionLS == MAKELONG(4, 0),
              "file and product version 1.2.0.4");
        const std::map<std::wstring, std::wstring> texts = {
            {L"FileVersion", L"1.2.0+4"},
            {L"ProductVersion", L"1.2.0+4"},
            {L"ProductName", L"Vorla Wifi"},
            {L"FileDescription", L"Vorla Wifi - Moniteur de voucher Hotspot MikroTik"},
            {L"InternalName", L"vorla_wifi"},
            {L"OriginalFilename", L"vorla_wifi.exe"},
        };
        for (const auto& [name, expected] : texts) {
            const std::wstring actual = versionText(block, name.c_str());
            check(actual == expected, narrow(name) + " \"" + narrow(actual) + "\"");
        }
    }

    // Loading as a data file makes the resources readable without running the program's code.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(module != nullptr, "program loaded as data");
    if (!module)
        return;
    HRSRC group =
        FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    // The pointer leads into the loaded module, so it must not be used after FreeLibrary and is
    // not freed separately.
    const auto* icons =
        group ? static_cast<const IconGroup*>(LockResource(LoadResource(module, group))) : nullptr;
    // Lists the widths in stored order, with 0 shown as 256, so the check covers the order of the
    // icons as well as their sizes. It stays empty if the group is absent.
    std::string sizes;
    for (int i = 0; icons && i < icons->count; ++i)
        sizes += std::to_string(icons->entries[i].width ? icons->entries[i].width : 256) + " ";
    check(icons && icons->count == 9 && sizes == "16 20 24 32 40 48 64 128 256 ",
          "icon group 101 with nine sizes: " + sizes);

    HRSRC manifest =
        FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    // The resource is not zero-terminated, so its length comes from SizeofResource. A missing
    // manifest leaves the text empty and the three searches below fail.
    std::string text;
    if (manifest)
        text.assign(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                    SizeofResource(module, manifest));
    check(text.find("level=\"asInvoker\"") != std::string::npos, "manifest: asInvoker");
    check(text.find(">PerMonitorV2<") != std::string::npos, "manifest: PerMonitorV2");
    check(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "manifest: Windows 10 and 11 supported");
    FreeLibrary(module);
}

// Returns the text after the first match. A name given last, with nothing after it, yields an
// empty string just like a missing one.
std::string argument(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return {};
}
} // namespace

int main(int argc, char** argv) {
    const std::string geometry = argument(argc, argv, "--geometry");
    const std::string scale = argument(argc, argv, "--scale");
    const std::string workArea = argument(argc, argv, "--work-area");
    const std::string probeArgument = argument(argc, argv, "--probe");
    if (geometry.empty() || scale.empty() || workArea.empty()) {
        std::printf("usage: test_win32_host --geometry WxH+X+Y --scale S --work-area L,T,W,H "
                    "[--probe PATH]\n");
        // Exit code 2 means wrong usage, distinct from 1 for failed checks.
        return 2;
    }

    checkGeometry(geometry, std::stod(scale), workArea);
    // The window is built from the computed geometry, not the command line's, so a mismatch
    // reported just above does not also upset the window checks.
    const WindowGeometry expected = mainWindowGeometry();
    HWND window = createMainWindow(expected);
    check(window != nullptr, "main window created");
    if (window) {
        checkFixedSize(window, expected);
        checkTheme(window);
        DestroyWindow(window);
    }
    checkComApartment();

    if (!probeArgument.empty()) {
        wchar_t probe[MAX_PATH] = {};
        // The length -1 makes the conversion include the terminating zero, so probe is a complete
        // string within its MAX_PATH characters.
        MultiByteToWideChar(CP_UTF8, 0, probeArgument.c_str(), -1, probe, MAX_PATH);
        checkConsole(probe);
        // The same program serves both checks, so the file given with --probe must also carry the
        // icons, version texts and manifest expected here.
        checkResources(probe);
    }

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
