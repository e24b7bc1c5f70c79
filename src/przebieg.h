#ifndef KALENDARZ_PRZEBIEG_H
#define KALENDARZ_PRZEBIEG_H

#include "strumienie.h"

// Cały przebieg programu na standardowym wejściu i wyjściu, przez podane
// wywołania systemowe: dialog, zamknięcie wyjścia, oddanie reszty wejścia
// i komunikaty o błędach na std::cerr. Daje wynik programu: 0 albo 1.
// Czy std::cin wypycha std::cout przed każdą odpowiedzią (tie), wybiera
// wywołujący; program tego nie robi, bo bufor wejścia wypycha wyjście przed
// każdym odczytem.
int przebieg(WywolaniaSystemowe& wywolania);

#endif
