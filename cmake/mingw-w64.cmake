# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain. The
# "-posix" compilers are the thread model std::thread and Qt need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FV_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the MinGW sysroot and from
# FV_WINDOWS_DEPS (the libraries scripts/windows cross-builds); programs
# (moc, rcc, uic) from the host.
if(NOT FV_WINDOWS_DEPS AND DEFINED ENV{FV_WINDOWS_DEPS})
  set(FV_WINDOWS_DEPS $ENV{FV_WINDOWS_DEPS})
endif()
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${FV_MINGW_TRIPLET})
if(FV_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FV_WINDOWS_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${FV_WINDOWS_DEPS})
  # Never the host's .pc files.
  set(ENV{PKG_CONFIG_LIBDIR} ${FV_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
