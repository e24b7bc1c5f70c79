// Wariant porównawczy benchmarku: przebieg programu, w którym każdy koniec
// linii wypycha wyjście (szew mówi, że wyjście to terminal) i każda odpowiedź
// też (std::cin związany z std::cout, jak domyślnie w C++). Pozostałe
// wywołania systemowe są prawdziwe.

#include "przebieg.h"
#include "strumienie.h"

#include <iostream>

namespace {

class ZawszeTerminal final : public WywolaniaJadra {
public:
    bool czyTerminal(int /*fd*/) override { return true; }
};

} // namespace

int main()
{
    std::cin.tie(&std::cout);
    ZawszeTerminal wywolania;
    return przebieg(wywolania);
}
