#include "przebieg.h"
#include "strumienie.h"
#include "teksty.h"

#include <cstdlib>
#include <iostream>
#include <new>

namespace {

// Brak pamięci kończy przebieg tutaj, zamiast rzucać wyjątek: na sam wyjątek
// też może zabraknąć pamięci. To, co już napisane, ma dojść.
[[noreturn]] void brakPamieci()
{
    std::cout.flush();
    std::cerr << teksty::brakPamieci;
    std::_Exit(1);
}

} // namespace

int main()
{
    std::set_new_handler(brakPamieci);
    // Odpowiedzi nie wypychają wyjścia: bufor wejścia robi to przed każdym
    // odczytem, więc std::cin nie musi tego robić przy każdej odpowiedzi.
    std::cin.tie(nullptr);
    WywolaniaJadra jadro;
    return przebieg(jadro);
}
