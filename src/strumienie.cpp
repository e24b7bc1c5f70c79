#include "strumienie.h"

#include <cerrno>
#include <iostream>

#include <unistd.h>

WywolaniaSystemowe wywolaniaSystemowe{::read, ::write, ::poll};

namespace {

// Odpowiedź, po której to samo wywołanie trzeba po prostu powtórzyć.
bool czyPrzerwane(ssize_t wynik)
{
    return wynik < 0 && errno == EINTR;
}

// Deskryptor z O_NONBLOCK nie jest jeszcze gotowy: czekamy, aż będzie, zamiast
// brać EAGAIN za koniec lub błąd. Fałsz, gdy czekać nie ma na co (errno mówi
// dlaczego): zawiódł sam poll albo druga strona się rozłączyła, a deskryptor
// i po tym nie jest gotowy; bez tego terminal bez drugiej strony kręciłby
// pętlą EAGAIN i poll bez końca.
bool poczekajNaGotowosc(ssize_t wynik, int deskryptor, short zdarzenie, bool& poRozlaczeniu)
{
    if (wynik >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        return false;
    }
    if (poRozlaczeniu) {
        errno = EIO;
        return false;
    }
    pollfd oczekiwany{deskryptor, zdarzenie, 0};
    while (wywolaniaSystemowe.czekaj(&oczekiwany, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // Rozłączenie zamiast gotowości: jeszcze jedna próba (z potoku da ona
    // zwykły koniec wejścia), a gdy i ona da EAGAIN, błąd.
    poRozlaczeniu = (oczekiwany.revents & zdarzenie) == 0;
    return true;
}

} // namespace

BuforWyjscia::BuforWyjscia(int fd) : deskryptor(fd)
{
    setp(bufor.data(), bufor.data() + bufor.size());
}

// Wywołuje ją std::streambuf, czego cppcheck nie widzi.
// cppcheck-suppress unusedFunction
BuforWyjscia::int_type BuforWyjscia::overflow(int_type znak)
{
    if (!wypisz()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(znak, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(znak);
        pbump(1);
    }
    return traits_type::not_eof(znak);
}

// Wywołuje ją std::streambuf, czego cppcheck nie widzi.
// cppcheck-suppress unusedFunction
int BuforWyjscia::sync()
{
    return wypisz() ? 0 : -1;
}

bool BuforWyjscia::wypisz()
{
    if (bladZapisu != 0) {
        return false;
    }
    const char* poczatek = pbase();
    bool poRozlaczeniu = false;
    while (poczatek < pptr()) {
        const auto reszta = static_cast<std::size_t>(pptr() - poczatek);
        const ssize_t zapisane = wywolaniaSystemowe.pisz(deskryptor, poczatek, reszta);
        if (zapisane > 0) {
            poczatek += zapisane;
            poRozlaczeniu = false;
        } else if (!czyPrzerwane(zapisane) &&
                   !poczekajNaGotowosc(zapisane, deskryptor, POLLOUT, poRozlaczeniu)) {
            // write nie zwraca 0 dla niepustego bufora; gdyby jednak, nie kręcimy się w kółko.
            bladZapisu = zapisane < 0 ? errno : EIO;
            setp(bufor.data(), bufor.data()); // reszta i tak już nie dojdzie
            return false;
        }
    }
    setp(bufor.data(), bufor.data() + bufor.size());
    return true;
}

BuforWejscia::BuforWejscia(int fd, std::ostream& doWypchniecia)
    : deskryptor(fd),
      wyjscie(doWypchniecia)
{
    setg(bufor.data(), bufor.data(), bufor.data());
}

// Wywołuje ją std::streambuf, czego cppcheck nie widzi.
// cppcheck-suppress unusedFunction
BuforWejscia::int_type BuforWejscia::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (koniec) {
        return traits_type::eof();
    }
    // Zaraz prosimy system o bajty i może przyjdzie na nie czekać: wszystko,
    // co program napisał, musi już być u użytkownika.
    wyjscie.flush();
    if (!wyjscie) {
        // Pytania nikt nie zobaczy, więc i odpowiedzi nie czytamy. Błąd zgłasza main.
        koniec = true;
        return traits_type::eof();
    }
    bool poRozlaczeniu = false;
    for (;;) {
        const ssize_t przeczytane =
            wywolaniaSystemowe.czytaj(deskryptor, bufor.data(), bufor.size());
        if (przeczytane > 0) {
            setg(bufor.data(), bufor.data(), bufor.data() + przeczytane);
            return traits_type::to_int_type(*gptr());
        }
        if (czyPrzerwane(przeczytane) ||
            poczekajNaGotowosc(przeczytane, deskryptor, POLLIN, poRozlaczeniu)) {
            continue;
        }
        // 0 to zwykły koniec wejścia; każdy inny błąd przebieg kończy tak samo,
        // ale main go zgłosi.
        if (przeczytane < 0) {
            bladOdczytu = errno;
        }
        koniec = true;
        return traits_type::eof();
    }
}

PodpieteBufory::PodpieteBufory(BuforWejscia& wejscie, BuforWyjscia& wyjscie)
    : staryCin(std::cin.rdbuf(&wejscie)),
      staryCout(std::cout.rdbuf(&wyjscie))
{
}

PodpieteBufory::~PodpieteBufory()
{
    std::cin.rdbuf(staryCin);
    std::cout.rdbuf(staryCout);
}
