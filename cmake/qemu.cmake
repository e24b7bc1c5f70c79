# Emulator user-mode dla testów programu z kompilatora skrośnego. Emulator ma
# jedną z dwóch nazw: qemu-ARCH-static (pakiet qemu-user-static, Debian 12 i 13)
# albo qemu-ARCH (pakiet qemu-user w nowszych wydaniach ma już tylko statyczne
# emulatory pod tą nazwą). Pusty CMAKE_CROSSCOMPILING_EMULATOR (np.
# -DCMAKE_CROSSCOMPILING_EMULATOR=) zostawia uruchamianie jądru: emulator
# wstawia wtedy binfmt_misc, jak w kontenerze albo chroot obcej architektury.
#
# Biblioteki w czasie działania (ld.so, libc, libstdc++): z multiarch
# (libc6:ARCH, libstdc++6:ARCH), gdy są w systemie, inaczej z katalogu
# kompilatora skrośnego (-L). Nigdy z obu naraz: ld.so z -L czyta
# /etc/ld.so.cache systemu, który wskazuje libc z multiarch, a ld.so i libc
# różnych wersji kończą program (np. „stack smashing detected”).
macro(kalendarz_emulator qemu katalog)
    if(NOT DEFINED CACHE{CMAKE_CROSSCOMPILING_EMULATOR})
        find_program(KALENDARZ_QEMU NAMES ${qemu}-static ${qemu} NO_CMAKE_FIND_ROOT_PATH
            DOC "Emulator user-mode dla testów")
        if(NOT KALENDARZ_QEMU)
            message(FATAL_ERROR "Brak ${qemu}-static i ${qemu}: zainstaluj qemu-user-static"
                " (Debian 12, 13) albo qemu-user, albo podaj pusty CMAKE_CROSSCOMPILING_EMULATOR,"
                " gdy programy obcej architektury uruchamia binfmt_misc")
        endif()
        if(EXISTS /lib/${CMAKE_LIBRARY_ARCHITECTURE}/libc.so.6)
            if(NOT EXISTS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/libstdc++.so.6)
                message(FATAL_ERROR "Jest libc z multiarch (/lib/${CMAKE_LIBRARY_ARCHITECTURE}), a nie ma"
                    " libstdc++: zainstaluj libstdc++6 tej architektury")
            endif()
            set(CMAKE_CROSSCOMPILING_EMULATOR ${KALENDARZ_QEMU})
        else()
            set(CMAKE_CROSSCOMPILING_EMULATOR ${KALENDARZ_QEMU} -L ${katalog})
        endif()
    endif()
endmacro()
