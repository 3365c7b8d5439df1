# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread and
# std::mutex). Used for Qt for Windows and for Nimbra itself (preset "windows").
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NIMBRA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NIMBRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NIMBRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${NIMBRA_MINGW}-windres)

# Libraries and headers come from the MinGW sysroot and from Qt for Windows, never from the host;
# programs (moc, rcc) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${NIMBRA_MINGW})
if(DEFINED ENV{NIMBRA_QT_WINDOWS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{NIMBRA_QT_WINDOWS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
