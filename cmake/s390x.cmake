# Budowanie na s390x (big-endian) kompilatorem skrośnym Debiana
# (g++-s390x-linux-gnu) z GoogleTest z multiarch (libgtest-dev:s390x, statyczny). Testy
# uruchamiają program pod qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
# Biblioteki w czasie działania (ld.so, libc, libstdc++) z tego samego
# katalogu kompilatora skrośnego, z którym program jest łączony.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static -L /usr/s390x-linux-gnu)
