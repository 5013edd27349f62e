# Cross-builds vy for 64-bit ARM Linux with Debian's aarch64 tool chain.
# The libraries vy links and opens (libstdc++, libcurl) are Debian's own
# arm64 packages, installed beside this machine's through multiarch, so the
# binary is the one a Debian arm64 system would build for itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# What runs here at build and test time (the maker of the manual page, the
# tests) runs under qemu's user-mode emulator. Without -L, qemu takes the
# dynamic loader and libraries from their multiarch places on this machine,
# where the arm64 packages put them.
find_program(VY_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VY_QEMU_AARCH64})
