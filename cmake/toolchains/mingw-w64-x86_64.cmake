# Cross-builds for 64-bit Windows with Debian's mingw-w64 in its posix thread model (the one whose
# C++ library has std::thread and std::mutex), and runs what it builds under Wine:
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quorva_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quorva_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quorva_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${quorva_mingw_triplet}-windres)

# Headers, libraries and packages of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${quorva_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own libraries (libstdc++, libgcc, winpthread) go into every program and DLL, so
# that they need nothing beside them but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# ctest and the discovery of the GoogleTest cases run the built programs under Wine. Debian keeps
# the 64-bit loader out of the search path; its wrapper `wine` would look for a 32-bit one first.
find_program(QUORVA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUORVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVA_WINE})
endif()
