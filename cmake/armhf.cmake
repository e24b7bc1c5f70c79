# Budowanie na armhf (32-bitowe size_t i off_t bez _FILE_OFFSET_BITS=64,
# char bez znaku) kompilatorem skrośnym Debiana (g++-arm-linux-gnueabihf)
# z GoogleTest z multiarch (libgtest-dev:armhf, statyczny).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/qemu.cmake)
kalendarz_emulator(qemu-arm /usr/arm-linux-gnueabihf)
