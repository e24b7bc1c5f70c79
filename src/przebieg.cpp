#include "przebieg.h"

#include "event.h"
#include "strumienie.h"
#include "teksty.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

int przebieg(WywolaniaSystemowe& wywolania)
{
    // Własne bufory strumieni zamiast stdio: wyjście wychodzi dużymi blokami,
    // a bufor wejścia wypycha je przed każdym odczytem.
    BuforWyjscia buforWyjscia(STDOUT_FILENO, wywolania);
    BuforWejscia buforWejscia(STDIN_FILENO, wywolania, buforWyjscia);
    const PodpieteBufory podpiete(buforWejscia, buforWyjscia);

    const auto czyTak = [](const std::string& odpowiedz) {
        return std::find(teksty::odpowiedziTak.begin(), teksty::odpowiedziTak.end(), odpowiedz) !=
               teksty::odpowiedziTak.end();
    };
    std::string odpowiedzCin;
    std::string odpowiedzCout;
    bool jestZgodaCin = true;
    std::vector<Event> kontenerNaWydarzenia;
    Event wydarzenie("Brak wydarzenia", 1, 1, 1970, 0, 0);

    std::cout << teksty::tytul << koniecLinii << koniecLinii << teksty::wprowadzanie << koniecLinii;

    while (jestZgodaCin) {
        wydarzenie.wprowadzWydarzenie();
        if (!std::cin) {
            break; // wejście skończyło się w połowie: niepełnego wydarzenia nie zapisujemy
        }
        kontenerNaWydarzenia.push_back(wydarzenie);
        std::cout << teksty::pytanieDalej;
        czytajLinie(odpowiedzCin);
        jestZgodaCin = czyTak(odpowiedzCin);
    }

    std::cout << teksty::pytaniePokazac;
    czytajLinie(odpowiedzCout);
    const bool jestZgodaCout = czyTak(odpowiedzCout);
    if (jestZgodaCout) {
        std::cout << teksty::naglowek;
        for (const Event& pojedynczeWydarzenie : kontenerNaWydarzenia) {
            pojedynczeWydarzenie.pokazWydarzenie();
        }
    }

    std::cout << teksty::zamkniecie << koniecLinii;
    czytajZnak();

    // Wynik 0 tylko wtedy, gdy całe wyjście naprawdę zostało zapisane, także
    // przy zamknięciu, i każdy odczyt się udał; koniec wejścia to nie błąd.
    // Po błędzie zapisu program już nie czyta, więc błąd odczytu, jeśli jest,
    // był pierwszy (jak przy rozłączonym terminalu, który jest i wejściem,
    // i wyjściem).
    buforWyjscia.zamknij();
    // Reszta wejścia zostaje dla tego, kto czyta ten plik dalej, np.
    // { kalendarz; kalendarz; } < dwie_sesje. Tylko po udanym przebiegu:
    // po błędzie nie wiadomo, co naprawdę zostało przetworzone.
    if (buforWyjscia.blad() == 0) {
        buforWejscia.oddajReszte();
    }
    if (buforWejscia.blad() != 0) {
        std::cerr << teksty::bladOdczytu << std::strerror(buforWejscia.blad()) << '\n';
    }
    if (buforWyjscia.blad() != 0) {
        std::cerr << teksty::bladZapisu << std::strerror(buforWyjscia.blad()) << '\n';
    }
    return buforWejscia.blad() == 0 && buforWyjscia.blad() == 0 ? 0 : 1;
}
