// Wariant porównawczy benchmarku: przebieg programu, w którym każdy koniec
// linii wypycha wyjście (terminal według szwu) i każda odpowiedź też
// (std::cin związany z std::cout, jak domyślnie w C++). Inne wywołania
// systemowe są prawdziwe.

#include "przebieg.h"
#include "strumienie.h"

#include <cstddef>
#include <iostream>

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

namespace {

class ZawszeTerminal final : public WywolaniaSystemowe {
public:
    ssize_t czytaj(int fd, void* bufor, std::size_t ile) override
    {
        return jadro.czytaj(fd, bufor, ile);
    }
    ssize_t pisz(int fd, const void* dane, std::size_t ile) override
    {
        return jadro.pisz(fd, dane, ile);
    }
    int czekaj(pollfd* deskryptory, nfds_t ile, int limit) override
    {
        return jadro.czekaj(deskryptory, ile, limit);
    }
    int atrybutyTerminala(int fd, termios* atrybuty) override
    {
        return jadro.atrybutyTerminala(fd, atrybuty);
    }
    // Wyjście „jest terminalem”: koniecLinii wypycha każdą linię.
    bool czyTerminal(int /*fd*/) override { return true; }
    int zamknij(int fd) override { return jadro.zamknij(fd); }
    off_t przesun(int fd, off_t oIle, int skad) override { return jadro.przesun(fd, oIle, skad); }

private:
    WywolaniaJadra jadro;
};

} // namespace

int main()
{
    std::cin.tie(&std::cout);
    ZawszeTerminal wywolania;
    return przebieg(wywolania);
}
