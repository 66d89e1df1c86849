# The Win32 parts of the host that need no Qt, for the program and for the checks that
# build them on their own.
set(VORLA_WIN32_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/../window_geometry.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/../window_geometry.h"
    "${CMAKE_CURRENT_LIST_DIR}/com_apartment.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/com_apartment.h"
    "${CMAKE_CURRENT_LIST_DIR}/console_attach.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/console_attach.h"
    "${CMAKE_CURRENT_LIST_DIR}/fixed_window_size.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/fixed_window_size.h"
    "${CMAKE_CURRENT_LIST_DIR}/main_window_messages.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/main_window_messages.h"
    "${CMAKE_CURRENT_LIST_DIR}/monitor_metrics.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/monitor_metrics.h"
    "${CMAKE_CURRENT_LIST_DIR}/process_end.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/process_end.h"
    "${CMAKE_CURRENT_LIST_DIR}/window_theme.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/window_theme.h")
set(VORLA_WIN32_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/.." "${CMAKE_CURRENT_LIST_DIR}")
set(VORLA_WIN32_LIBRARIES dwmapi ole32 advapi32 gdi32 user32)
