# Cross build for 64-bit Windows with Debian's mingw-w64 ("posix" threads, as the Qt for
# Windows in use was built with). Chain-loaded by Qt's own toolchain file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORLA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORLA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORLA_MINGW_PREFIX}-windres)
set(CMAKE_AR /usr/bin/${VORLA_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${VORLA_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
# Headers and libraries from the target roots only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VORLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
