# Emulator user-mode dla testów programu z kompilatora skrośnego, z bibliotekami
# w czasie działania (ld.so, libc, libstdc++) z katalogu tego kompilatora (-L).
# Emulator ma jedną z dwóch nazw: qemu-ARCH-static (pakiet qemu-user-static,
# Debian 12 i 13) albo qemu-ARCH (pakiet qemu-user w nowszych wydaniach ma już
# tylko statyczne emulatory pod tą nazwą). Pusty CMAKE_CROSSCOMPILING_EMULATOR
# (np. -DCMAKE_CROSSCOMPILING_EMULATOR=) zostawia uruchamianie jądru: emulator
# wstawia wtedy binfmt_misc, jak w kontenerze albo chroot obcej architektury.
macro(kalendarz_emulator qemu katalog)
    if(NOT DEFINED CACHE{CMAKE_CROSSCOMPILING_EMULATOR})
        find_program(KALENDARZ_QEMU NAMES ${qemu}-static ${qemu} NO_CMAKE_FIND_ROOT_PATH
            DOC "Emulator user-mode dla testów")
        if(NOT KALENDARZ_QEMU)
            message(FATAL_ERROR "Brak ${qemu}-static i ${qemu}: zainstaluj qemu-user-static"
                " (Debian 12, 13) albo qemu-user, albo podaj pusty CMAKE_CROSSCOMPILING_EMULATOR,"
                " gdy programy obcej architektury uruchamia binfmt_misc")
        endif()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${KALENDARZ_QEMU} -L ${katalog})
    endif()
endmacro()
