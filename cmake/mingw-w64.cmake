# Cross-building the Windows program on Linux with MinGW-w64 (the "posix"
# thread model, for std::thread and std::mutex).
#
#   cmake --preset windows
#
# Programs are linked statically: every .exe needs the system DLLs only.
# Tests run through Wine in the project's private prefix (scripts/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KALVORETH_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KALVORETH_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALVORETH_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KALVORETH_MINGW_TRIPLET}-windres)

get_filename_component(KALVORETH_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
# Libraries built for MinGW by the project (GoogleTest: scripts/mingw-gtest.sh).
if(NOT KALVORETH_MINGW_PREFIX)
  set(KALVORETH_MINGW_PREFIX "${KALVORETH_SOURCE_ROOT}/build/mingw-prefix")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${KALVORETH_MINGW_TRIPLET} ${KALVORETH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# add_test, gtest_discover_tests and try_run run Windows programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${KALVORETH_SOURCE_ROOT}/scripts/wine-run.sh")
