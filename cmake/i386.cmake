# Budowanie na i386 (32-bitowe size_t) kompilatorem skrośnym Debiana
# (g++-i686-linux-gnu) z GoogleTest z multiarch (libgtest-dev:i386, statyczny). Testy
# uruchamiają program pod qemu-user: i386 nie zawsze da się uruchomić wprost.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Biblioteki w czasie działania (ld.so, libc, libstdc++) z tego samego
# katalogu kompilatora skrośnego, z którym program jest łączony.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static -L /usr/i686-linux-gnu)
