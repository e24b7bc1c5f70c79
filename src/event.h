#ifndef KALENDARZ_EVENT_H
#define KALENDARZ_EVENT_H

#include <cstdint>
#include <string>

// Jedno wydarzenie kalendarza. Zwykła wartość: kopia ma własną nazwę
// i nie zmienia się, gdy oryginał wypełnia się na nowo.
class Event {
public:
    Event(std::string nazWyd, std::int32_t dd, std::int32_t mm, std::int32_t yyyy, std::int32_t hh,
          std::int32_t mins);

    // Żółty blok trzech linii tekstu (nazwa, data, godzina) po pustej linii
    // i linii z kodem koloru: razem pięć końców linii.
    void pokazWydarzenie() const;

    // Pyta o nazwę i pięć liczb, każdą aż do poprawnej odpowiedzi.
    // Gdy wejście się skończy, wraca wcześniej; std::cin jest wtedy w stanie błędu.
    void wprowadzWydarzenie();

    // Prawda, gdy tekst składa się wyłącznie z cyfr ASCII (pusty też).
    [[nodiscard]] static bool czyToJestLiczba(std::string tekst);

private:
    std::int32_t dzien, miesiac, rok, godzina, minuta;
    std::string nazwaWydarzenia;
};

#endif
