#include "event.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main()
{
    // Własne bufory strumieni zamiast stdio; wyjście wypychamy sami tuż przed
    // czekaniem na odpowiedź, więc std::cin nie musi robić tego przy każdym odczycie.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);

    const std::array<std::string_view, 12> tablicaOdpowiedziTak{
        "Tak", "tak", "T", "t", "Yes", "yes", "y", "Y", "taa", "yee", "ta", "Ta"};
    const auto czyTak = [&tablicaOdpowiedziTak](const std::string& odpowiedz) {
        return std::ranges::find(tablicaOdpowiedziTak, odpowiedz) != tablicaOdpowiedziTak.end();
    };
    std::string odpowiedzCin;
    std::string odpowiedzCout;
    bool jestZgodaCin = true;
    std::vector<Event> kontenerNaWydarzenia;
    Event wydarzenie("Brak wydarzenia", 1, 1, 1970, 0, 0);

    std::cout << "\n\033[1;36;40m===== KALENDARZ: WYDARZENIA =====\033[0m" << koniecLinii
              << koniecLinii << "WPROWADZANIE DANYCH..." << koniecLinii;

    while (jestZgodaCin) {
        wydarzenie.wprowadzWydarzenie();
        if (!std::cin) {
            break; // wejście skończyło się w połowie: niepełnego wydarzenia nie zapisujemy
        }
        kontenerNaWydarzenia.push_back(wydarzenie);
        std::cout << "Czy wprowadzić następne wydarzenie? (t/n): ";
        czytajLinie(odpowiedzCin);
        jestZgodaCin = czyTak(odpowiedzCin);
    }

    std::cout << "\nCzy chcesz wyświetlić zawartość kalendarza? (t/n): ";
    czytajLinie(odpowiedzCout);
    const bool jestZgodaCout = czyTak(odpowiedzCout);
    if (jestZgodaCout) {
        std::cout << "\n\033[1;30;40mWprowadzone wydarzenia:\033[0m";
        for (const Event& pojedynczeWydarzenie : kontenerNaWydarzenia) {
            pojedynczeWydarzenie.pokazWydarzenie();
        }
    }

    std::cout << "\n\033[1;30;40mNaciśnij ENTER, aby zakończyć...\033[0m" << koniecLinii;
    czytajZnak();

    // Wynik 0 tylko wtedy, gdy całe wyjście naprawdę zostało zapisane.
    // Po nieudanym zapisie program już niczego nie czyta ani nie zapisuje,
    // więc errno wciąż mówi, co zawiodło.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "kalendarz: błąd zapisu: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
