# Budowanie na arm64 (tylko ppoll, bez poll) kompilatorem skrośnym Debiana
# (g++-aarch64-linux-gnu) z GoogleTest z multiarch (libgtest-dev:arm64, statyczny).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/qemu.cmake)
kalendarz_emulator(qemu-aarch64 /usr/aarch64-linux-gnu)
