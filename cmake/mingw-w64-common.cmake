# What both MinGW-w64 cross builds share; the toolchain files name the target first:
# ZENTARA_MINGW_TRIPLE (i686-w64-mingw32, x86_64-w64-mingw32) and CMAKE_SYSTEM_PROCESSOR.
# The desktop program builds where a Qt for the target is given (scripts/build-qt-mingw.sh makes
# the x86_64 one); the core, zentara-dump, the Win32 layers, ztv.dll and the tests build always.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ZENTARA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENTARA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENTARA_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZENTARA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run without any MinGW runtime DLL beside them, inside Wine or a file manager.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release programs and the extension module go without symbols: the module travels inside the
# program that writes it out and is loaded into the file manager's process.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")

# GCC 12 warns about overlapping copies inside std::string concatenation that cannot happen
# (its bug 105329) once optimisation inlines them; the MinGW builds are optimised.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
