#ifndef KALENDARZ_STRUMIENIE_H
#define KALENDARZ_STRUMIENIE_H

#include <array>
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

// Wywołania systemowe, którymi bufory czytają, piszą, czekają na deskryptor,
// pytają o terminal, zamykają wyjście i cofają wejście. Każdy bufor dostaje
// je przy tworzeniu: program podaje WywolaniaJadra, a fuzzer i testy własne,
// każdy ze swoim stanem, żeby wstrzykiwać EINTR, EAGAIN, krótkie odczyty
// i zapisy, rozłączenia, terminal oraz błędy.
class WywolaniaSystemowe {
public:
    virtual ssize_t czytaj(int fd, void* bufor, std::size_t ile) = 0;
    virtual ssize_t pisz(int fd, const void* dane, std::size_t ile) = 0;
    virtual int czekaj(pollfd* deskryptory, nfds_t ile, int limit) = 0;
    virtual int atrybutyTerminala(int fd, termios* atrybuty) = 0;
    // Prawda, gdy deskryptor to terminal (isatty).
    virtual bool czyTerminal(int fd) = 0;
    virtual int zamknij(int fd) = 0;
    virtual off_t przesun(int fd, off_t oIle, int skad) = 0;
    virtual ~WywolaniaSystemowe() = default;

protected:
    WywolaniaSystemowe() = default;
    WywolaniaSystemowe(const WywolaniaSystemowe&) = default;
    WywolaniaSystemowe& operator=(const WywolaniaSystemowe&) = default;
    WywolaniaSystemowe(WywolaniaSystemowe&&) = default;
    WywolaniaSystemowe& operator=(WywolaniaSystemowe&&) = default;
};

// Prawdziwe wywołania: read, write, poll, tcgetattr, isatty, close i lseek.
class WywolaniaJadra : public WywolaniaSystemowe {
public:
    ssize_t czytaj(int fd, void* bufor, std::size_t ile) override;
    ssize_t pisz(int fd, const void* dane, std::size_t ile) override;
    int czekaj(pollfd* deskryptory, nfds_t ile, int limit) override;
    int atrybutyTerminala(int fd, termios* atrybuty) override;
    bool czyTerminal(int fd) override;
    int zamknij(int fd) override;
    off_t przesun(int fd, off_t oIle, int skad) override;
};

// Blok bufora wejścia lub wyjścia. Na stercie, nie w obiekcie: bufory żyją
// na stosie przebiegu, a stos bywa mały.
using BlokBufora = std::array<char, 65536>;

// Bufor standardowego wyjścia: zbiera tekst i oddaje go systemowi dużymi
// blokami. Deskryptor z O_NONBLOCK nie gubi bajtów: na EAGAIN czekamy w poll.
// Pierwszy błąd zapisu zostaje zapamiętany i kończy dalsze pisanie.
class BuforWyjscia final : public std::streambuf {
public:
    BuforWyjscia(int fd, WywolaniaSystemowe& systemowe);

    // Oddaje systemowi wszystko, co zebrane. Fałsz po błędzie zapisu.
    bool wypchnij();

    // Wypycha resztę i zamyka deskryptor: NFS i FUSE zgłaszają część błędów
    // zapisu dopiero przy close. Błąd zamknięcia liczy się jak błąd zapisu.
    void zamknij();

    // errno nieudanego zapisu (lub zamknięcia) albo 0, gdy wszystko poszło.
    [[nodiscard]] int blad() const { return bladZapisu; }

    // Czy deskryptor to terminal; pytamy raz, przy tworzeniu bufora.
    [[nodiscard]] bool naTerminal() const { return terminal; }

protected:
    int_type overflow(int_type znak) override;
    int sync() override;

private:
    WywolaniaSystemowe* wywolania;
    int deskryptor;
    bool terminal;
    int bladZapisu = 0;
    std::unique_ptr<BlokBufora> bufor;
};

// Bufor standardowego wejścia. Jedyne miejsce, gdzie program prosi system
// o bajty, więc tuż przed tym wypycha wyjście: każde pytanie jest widoczne,
// zanim program zacznie czekać, bez względu na to, co już czeka w buforze.
// Koniec wejścia i błąd odczytu są trwałe: potem nic już nie czytamy.
class BuforWejscia final : public std::streambuf {
public:
    BuforWejscia(int fd, WywolaniaSystemowe& systemowe, BuforWyjscia& doWypchniecia);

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
    WywolaniaSystemowe* wywolania;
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

// Koniec linii. Gdy strumień pisze przez BuforWyjscia na terminal, linia od
// razu pojawia się na ekranie; do pliku lub potoku trafia większym blokiem.
std::ostream& koniecLinii(std::ostream& strumien);

// Czyta jedną linię odpowiedzi z std::cin bez znaku nowej linii. Po końcu
// wejścia daje pusty tekst.
void czytajLinie(std::string& linia);

// Czyta i pomija jeden znak (zwykle ENTER).
void czytajZnak();

#endif
