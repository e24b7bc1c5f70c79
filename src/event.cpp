#include "event.h"
#include "strumienie.h"
#include "teksty.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ios>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

namespace {

// Każda liczbowa odpowiedź trafia tutaj; między odczytami zostaje ostatnia.
// Jeden bufor na cały dialog, więc długa odpowiedź nie przydziela pamięci od nowa.
std::string liczbaJakoString; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Jedno pytanie o pole. Prawda, gdy odpowiedź przyjęto i zapisano w wartosc;
// inaczej pole zostaje bez zmian, a użytkownik dostaje czerwony komunikat.
bool wczytajPole(const teksty::PoleLiczbowe& pole, std::int32_t& wartosc)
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
    std::cout << koniecLinii << teksty::kolorWydarzenia << koniecLinii << nazwaWydarzenia
              << koniecLinii << dzien << '.' << miesiac << '.' << rok << koniecLinii << godzina
              << ':' << minuta << teksty::bezKoloru << koniecLinii;
}

void Event::wprowadzWydarzenie()
{
    bool wprowadzLiczbeDzien = true;
    bool wprowadzLiczbeMiesiac = true;
    bool wprowadzLiczbeRok = true;
    bool wprowadzLiczbeGodzina = true;
    bool wprowadzLiczbeMinuta = true;

    std::cout << teksty::pytanieNazwa;
    czytajLinie(nazwaWydarzenia);
    // Po końcu wejścia żadna odpowiedź już nie przyjdzie: pętle nie mogą pytać w kółko.
    while (wprowadzLiczbeDzien && std::cin.good()) {
        wprowadzLiczbeDzien = !wczytajPole(teksty::poleDzien, dzien);
    }
    while (wprowadzLiczbeMiesiac && std::cin.good()) {
        wprowadzLiczbeMiesiac = !wczytajPole(teksty::poleMiesiac, miesiac);
    }
    while (wprowadzLiczbeRok && std::cin.good()) {
        wprowadzLiczbeRok = !wczytajPole(teksty::poleRok, rok);
    }
    while (wprowadzLiczbeGodzina && std::cin.good()) {
        wprowadzLiczbeGodzina = !wczytajPole(teksty::poleGodzina, godzina);
    }
    while (wprowadzLiczbeMinuta && std::cin.good()) {
        wprowadzLiczbeMinuta = !wczytajPole(teksty::poleMinuta, minuta);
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
