// Biblioteka do LD_PRELOAD: zamknięcie standardowego wyjścia zamyka je
// naprawdę, ale zgłasza EIO, jak NFS czy FUSE, gdy zapis zawodzi dopiero przy
// close. Wszystko, co program zapisał wcześniej, jest już w pliku.
#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int close(int fd)
{
    using Zamknij = int (*)(int);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym daje void*
    static const auto prawdziwe = reinterpret_cast<Zamknij>(dlsym(RTLD_NEXT, "close"));
    const int wynik = prawdziwe(fd);
    if (fd == STDOUT_FILENO && wynik == 0) {
        errno = EIO;
        return -1;
    }
    return wynik;
}
