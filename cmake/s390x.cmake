# Budowanie na s390x (big-endian) kompilatorem skrośnym Debiana
# (g++-s390x-linux-gnu) z GoogleTest z multiarch (libgtest-dev:s390x, statyczny).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/qemu.cmake)
kalendarz_emulator(qemu-s390x /usr/s390x-linux-gnu)
