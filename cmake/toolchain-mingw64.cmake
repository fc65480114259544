# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(YT_MINGW_TRIPLE x86_64-w64-mingw32)
# The -posix thread model: with -win32, std::mutex and std::thread do not compile.
set(CMAKE_C_COMPILER ${YT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${YT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${YT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the .exe files then need no mingw DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets ctest and test discovery run the .exe files under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
