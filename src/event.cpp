#include "event.h"
#include "strumienie.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ios>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Każda liczbowa odpowiedź trafia tutaj; między odczytami zostaje ostatnia.
// Jeden bufor na cały dialog, więc długa odpowiedź nie przydziela pamięci od nowa.
std::string liczbaJakoString; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

struct PoleLiczbowe {
    std::string_view pytanie;
    std::string_view toNieLiczba;
    std::string_view pozaZakresem;
    std::int32_t najmniej{};
    std::int32_t najwiecej{};
};

constexpr PoleLiczbowe poleDzien{
    .pytanie = "Dzień: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna mniejsza od 31! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mDzień nie może być większy niż 31!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 31};
constexpr PoleLiczbowe poleMiesiac{
    .pytanie = "Miesiąc: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna mniejsza od 12! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mMiesiąc nie może być większy niż 12!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 12};
constexpr PoleLiczbowe poleRok{
    .pytanie = "Rok: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna z zakresu 2024-2150! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mRok musi mieścić się w zakresie 2024-2150!\033[0m\n",
    .najmniej = 2024,
    .najwiecej = 2150};
constexpr PoleLiczbowe poleGodzina{
    .pytanie = "Godzina: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna z zakresu 0-24! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mGodzina nie może być większa niż 24!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 24};
constexpr PoleLiczbowe poleMinuta{
    .pytanie = "Minuta: ",
    .toNieLiczba =
        "\033[1;31;40mTo nie jest liczba naturalna z zakresu 0-59! Spróbuj jeszcze raz...\033[0m\n",
    .pozaZakresem = "\033[1;31;40mMinuta nie może być większa niż 59!\033[0m\n",
    .najmniej = 0,
    .najwiecej = 59};

// Jedno pytanie o pole. Prawda, gdy odpowiedź przyjęto i zapisano w wartosc;
// inaczej pole zostaje bez zmian, a użytkownik dostaje czerwony komunikat.
bool wczytajPole(const PoleLiczbowe& pole, std::int32_t& wartosc)
{
    std::cout << pole.pytanie;
    czytajLinie(liczbaJakoString);
    if (!std::cin) {
        return false; // wejście się skończyło: odpowiedzi nie ma
    }
    // Pusta odpowiedź przechodzi test cyfr, ale nie ma w niej żadnej liczby.
    if (!Event::czyToJestLiczba(liczbaJakoString) || liczbaJakoString.empty()) {
        std::cout << pole.toNieLiczba << koniecLinii;
        return false;
    }
    // Same cyfry, więc from_chars zjada cały tekst; za duża liczba daje
    // result_out_of_range zamiast przekręcenia się wartości.
    std::int32_t liczba = 0;
    const char* const poczatek = liczbaJakoString.data();
    const auto wynik = std::from_chars(poczatek, poczatek + liczbaJakoString.size(), liczba);
    if (wynik.ec != std::errc{} || liczba < pole.najmniej || liczba > pole.najwiecej) {
        std::cout << pole.pozaZakresem << koniecLinii;
        return false;
    }
    wartosc = liczba;
    return true;
}

} // namespace

Event::Event(std::string nazWyd, std::int32_t dd, std::int32_t mm, std::int32_t yyyy,
             std::int32_t hh, std::int32_t mins)
    : dzien(dd),
      miesiac(mm),
      rok(yyyy),
      godzina(hh),
      minuta(mins),
      nazwaWydarzenia(std::move(nazWyd))
{
}

void Event::pokazWydarzenie() const
{
    std::cout << koniecLinii << "\033[1;33;40m" << koniecLinii << nazwaWydarzenia << koniecLinii
              << dzien << '.' << miesiac << '.' << rok << koniecLinii << godzina << ':' << minuta
              << "\033[0m" << koniecLinii;
}

void Event::wprowadzWydarzenie()
{
    bool wprowadzLiczbeDzien = true;
    bool wprowadzLiczbeMiesiac = true;
    bool wprowadzLiczbeRok = true;
    bool wprowadzLiczbeGodzina = true;
    bool wprowadzLiczbeMinuta = true;

    std::cout << "Nazwa wydarzenia: ";
    czytajLinie(nazwaWydarzenia);
    // Po końcu wejścia żadna odpowiedź już nie przyjdzie: pętle nie mogą pytać w kółko.
    while (wprowadzLiczbeDzien && std::cin.good()) {
        wprowadzLiczbeDzien = !wczytajPole(poleDzien, dzien);
    }
    while (wprowadzLiczbeMiesiac && std::cin.good()) {
        wprowadzLiczbeMiesiac = !wczytajPole(poleMiesiac, miesiac);
    }
    while (wprowadzLiczbeRok && std::cin.good()) {
        wprowadzLiczbeRok = !wczytajPole(poleRok, rok);
    }
    while (wprowadzLiczbeGodzina && std::cin.good()) {
        wprowadzLiczbeGodzina = !wczytajPole(poleGodzina, godzina);
    }
    while (wprowadzLiczbeMinuta && std::cin.good()) {
        wprowadzLiczbeMinuta = !wczytajPole(poleMinuta, minuta);
    }
    // Minuta nieprzyjęta znaczy, że wejście skończyło się w połowie wydarzenia;
    // stan błędu mówi wywołującemu, że tego wydarzenia nie ma co zapisywać.
    if (wprowadzLiczbeMinuta) {
        std::cin.setstate(std::ios::failbit);
    }
    std::cout << koniecLinii;
}

// Własna kopia tekstu: sprawdzanie nie może dotknąć odpowiedzi wywołującego.
bool Event::czyToJestLiczba(std::string tekst) // NOLINT(performance-unnecessary-value-param)
{
    // Bez indeksu typu int: linia nie ma limitu długości poza pamięcią.
    return std::all_of(tekst.begin(), tekst.end(),
                       [](char znak) { return znak >= '0' && znak <= '9'; });
}
