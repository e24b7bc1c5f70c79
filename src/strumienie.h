#ifndef KALENDARZ_STRUMIENIE_H
#define KALENDARZ_STRUMIENIE_H

#include <array>
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include <sys/poll.h>
#include <sys/types.h>
#include <termios.h>

// Wywołania systemowe, którymi bufory czytają, piszą, czekają na deskryptor,
// pytają terminal o tryb, zamykają wyjście i cofają wejście. Zwykle to read,
// write, poll, tcgetattr, close i lseek; fuzzer i testy podstawiają własne,
// żeby wstrzykiwać EINTR, EAGAIN, krótkie odczyty i zapisy, rozłączenia oraz błędy.
struct WywolaniaSystemowe {
    ssize_t (*czytaj)(int, void*, std::size_t);
    ssize_t (*pisz)(int, const void*, std::size_t);
    int (*czekaj)(pollfd*, nfds_t, int);
    int (*atrybutyTerminala)(int, termios*);
    int (*zamknij)(int);
    off_t (*przesun)(int, off_t, int);
};

extern WywolaniaSystemowe wywolaniaSystemowe;

// Blok bufora wejścia lub wyjścia. Na stercie, nie w obiekcie: bufory żyją
// w main, a stos bywa mały.
using BlokBufora = std::array<char, 65536>;

// Bufor standardowego wyjścia: zbiera tekst i oddaje go systemowi dużymi
// blokami. Deskryptor z O_NONBLOCK nie gubi bajtów: na EAGAIN czekamy w poll.
// Pierwszy błąd zapisu zostaje zapamiętany i kończy dalsze pisanie.
class BuforWyjscia : public std::streambuf {
public:
    explicit BuforWyjscia(int fd);

    // Oddaje systemowi wszystko, co zebrane. Fałsz po błędzie zapisu.
    bool wypchnij();

    // Wypycha resztę i zamyka deskryptor: NFS i FUSE zgłaszają część błędów
    // zapisu dopiero przy close. Błąd zamknięcia liczy się jak błąd zapisu.
    void zamknij();

    // errno nieudanego zapisu (lub zamknięcia) albo 0, gdy wszystko poszło.
    [[nodiscard]] int blad() const { return bladZapisu; }

protected:
    int_type overflow(int_type znak) override;
    int sync() override;

private:
    int deskryptor;
    int bladZapisu = 0;
    std::unique_ptr<BlokBufora> bufor;
};

// Bufor standardowego wejścia. Jedyne miejsce, gdzie program prosi system
// o bajty, więc tuż przed tym wypycha wyjście: każde pytanie jest widoczne,
// zanim program zacznie czekać, bez względu na to, co już czeka w buforze.
// Koniec wejścia i błąd odczytu są trwałe: potem nic już nie czytamy.
class BuforWejscia : public std::streambuf {
public:
    BuforWejscia(int fd, BuforWyjscia& doWypchniecia);

    // Oddaje plikowi to, co przeczytane, a nieprzetworzone: przesuwa pozycję
    // wejścia z powrotem tuż za ostatni przetworzony bajt, jak head czy read
    // z powłoki, więc następny czytelnik tego samego pliku zaczyna od reszty.
    // Potoku i terminala nie da się przesunąć, więc tam reszta przepada,
    // bez błędu; inny błąd lseek liczy się jak błąd odczytu.
    void oddajReszte();

    // errno nieudanego odczytu albo 0 (także po zwykłym końcu wejścia).
    // Rozłączony terminal to EIO, choć jądro zgłasza go jak koniec wejścia.
    [[nodiscard]] int blad() const { return bladOdczytu; }

protected:
    int_type underflow() override;

private:
    int deskryptor;
    BuforWyjscia* wyjscie;
    bool koniec = false;
    int bladOdczytu = 0;
    std::unique_ptr<BlokBufora> bufor;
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

// Koniec linii. Na terminalu linia od razu pojawia się na ekranie;
// do pliku lub potoku trafia większym blokiem.
std::ostream& koniecLinii(std::ostream& strumien);

// Czyta jedną linię odpowiedzi z std::cin bez znaku nowej linii. Po końcu
// wejścia daje pusty tekst.
void czytajLinie(std::string& linia);

// Czyta i pomija jeden znak (zwykle ENTER).
void czytajZnak();

#endif
