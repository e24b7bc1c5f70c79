#ifndef KALENDARZ_STRUMIENIE_H
#define KALENDARZ_STRUMIENIE_H

#include <array>
#include <cstddef>
#include <ostream>
#include <streambuf>

#include <poll.h>
#include <sys/types.h>

// Wywołania systemowe, którymi bufory czytają, piszą i czekają na deskryptor.
// Zwykle to read, write i poll; fuzzer i testy podstawiają własne, żeby
// wstrzykiwać EINTR, EAGAIN, krótkie odczyty i zapisy oraz błędy.
struct WywolaniaSystemowe {
    ssize_t (*czytaj)(int, void*, std::size_t);
    ssize_t (*pisz)(int, const void*, std::size_t);
    int (*czekaj)(pollfd*, nfds_t, int);
};

extern WywolaniaSystemowe wywolaniaSystemowe;

// Bufor standardowego wyjścia: zbiera tekst i oddaje go systemowi dużymi
// blokami. Deskryptor z O_NONBLOCK nie gubi bajtów: na EAGAIN czekamy w poll.
// Pierwszy błąd zapisu zostaje zapamiętany i kończy dalsze pisanie.
class BuforWyjscia : public std::streambuf {
public:
    explicit BuforWyjscia(int fd);

    // errno nieudanego zapisu albo 0, gdy wszystko poszło.
    [[nodiscard]] int blad() const { return bladZapisu; }

protected:
    int_type overflow(int_type znak) override;
    int sync() override;

private:
    bool wypisz();

    int deskryptor;
    int bladZapisu = 0;
    std::array<char, 65536> bufor{};
};

// Bufor standardowego wejścia. Jedyne miejsce, gdzie program prosi system
// o bajty, więc tuż przed tym wypycha wyjście: każde pytanie jest widoczne,
// zanim program zacznie czekać, bez względu na to, co już czeka w buforze.
// Koniec wejścia i błąd odczytu są trwałe: potem nic już nie czytamy.
class BuforWejscia : public std::streambuf {
public:
    BuforWejscia(int fd, std::ostream& doWypchniecia);

    // errno nieudanego odczytu albo 0 (także po zwykłym końcu wejścia).
    [[nodiscard]] int blad() const { return bladOdczytu; }

protected:
    int_type underflow() override;

private:
    int deskryptor;
    std::ostream& wyjscie;
    bool koniec = false;
    int bladOdczytu = 0;
    std::array<char, 65536> bufor{};
};

// Na czas życia obiektu std::cin i std::cout piszą i czytają przez podane
// bufory; potem wracają do poprzednich, zanim bufory przestaną istnieć.
class PodpieteBufory {
public:
    PodpieteBufory(BuforWejscia& wejscie, BuforWyjscia& wyjscie);
    ~PodpieteBufory();
    PodpieteBufory(const PodpieteBufory&) = delete;
    PodpieteBufory& operator=(const PodpieteBufory&) = delete;
    PodpieteBufory(PodpieteBufory&&) = delete;
    PodpieteBufory& operator=(PodpieteBufory&&) = delete;

private:
    std::streambuf* staryCin;
    std::streambuf* staryCout;
};

#endif
