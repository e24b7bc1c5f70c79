#ifndef KALENDARZ_TEKSTY_H
#define KALENDARZ_TEKSTY_H

// Każdy tekst, który program pisze, i zakres każdego pola, zapisane raz.
// Program pisze je stąd; testy jednostkowe i fuzzer dołączają ten plik,
// a testy w Pythonie go czytają (tests/teksty.py). Dlatego tylko proste
// definicje: constexpr, literały (bez makr i bez wyliczeń), liczby.
// Końce linii, które wypychają wyjście na terminal (koniecLinii), dopisuje
// kod programu; tutaj są tylko te, które idą w środku jednego zapisu.

#include <array>
#include <cstdint>
#include <string_view>

namespace teksty {

inline constexpr std::string_view tytul = "\n\033[1;36;40m===== KALENDARZ: WYDARZENIA =====\033[0m";
inline constexpr std::string_view wprowadzanie = "WPROWADZANIE DANYCH...";
inline constexpr std::string_view pytanieNazwa = "Nazwa wydarzenia: ";

// Pole liczbowe: pytanie, komunikat o odpowiedzi, która nie jest liczbą,
// komunikat o liczbie spoza zakresu i zakres razem z granicami.
struct PoleLiczbowe {
    std::string_view pytanie;
    std::string_view toNieLiczba;
    std::string_view pozaZakresem;
    std::int32_t najmniej{};
    std::int32_t najwiecej{};
};

// W kolejności, w jakiej program o nie pyta.
inline constexpr PoleLiczbowe poleDzien{
    .pytanie = "Dzień: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna mniejsza od 31! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mDzień nie może być większy niż 31!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 31};
inline constexpr PoleLiczbowe poleMiesiac{
    .pytanie = "Miesiąc: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna mniejsza od 12! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mMiesiąc nie może być większy niż 12!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 12};
inline constexpr PoleLiczbowe poleRok{
    .pytanie = "Rok: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna z zakresu 2024-2150! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mRok musi mieścić się w zakresie 2024-2150!\033[0m\n",
    .najmniej = 2024,
    .najwiecej = 2150};
inline constexpr PoleLiczbowe poleGodzina{
    .pytanie = "Godzina: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna z zakresu 0-24! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mGodzina nie może być większa niż 24!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 24};
inline constexpr PoleLiczbowe poleMinuta{
    .pytanie = "Minuta: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna z zakresu 0-59! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mMinuta nie może być większa niż 59!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 59};

inline constexpr std::string_view pytanieDalej = "Czy wprowadzić następne wydarzenie? (t/n): ";
inline constexpr std::string_view pytaniePokazac =
    "\nCzy chcesz wyświetlić zawartość kalendarza? (t/n): ";
// Odpowiedzi, które znaczą „tak”; każda inna linia znaczy „nie”.
inline constexpr std::array<std::string_view, 12> odpowiedziTak{
    "Tak", "tak", "T", "t", "Yes", "yes", "y", "Y", "taa", "yee", "ta", "Ta"};

inline constexpr std::string_view naglowek = "\n\033[1;30;40mWprowadzone wydarzenia:\033[0m";
// Blok wydarzenia na liście: kolor przed nazwą, powrót do zwykłego po godzinie.
inline constexpr std::string_view kolorWydarzenia = "\033[1;33;40m";
inline constexpr std::string_view bezKoloru = "\033[0m";
inline constexpr std::string_view zamkniecie =
    "\n\033[1;30;40mNaciśnij ENTER, aby zakończyć...\033[0m";

// Na standardowe wyjście błędów; po dwukropku przyczyna od systemu.
inline constexpr std::string_view bladOdczytu = "kalendarz: błąd odczytu: ";
inline constexpr std::string_view bladZapisu = "kalendarz: błąd zapisu: ";
inline constexpr std::string_view brakPamieci = "kalendarz: brak pamięci\n";

} // namespace teksty

#endif
