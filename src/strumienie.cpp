#include "strumienie.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <typeinfo>

#include <poll.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

ssize_t WywolaniaJadra::czytaj(int fd, void* bufor, std::size_t ile)
{
    return ::read(fd, bufor, ile);
}

ssize_t WywolaniaJadra::pisz(int fd, const void* dane, std::size_t ile)
{
    return ::write(fd, dane, ile);
}

int WywolaniaJadra::czekaj(pollfd* deskryptory, nfds_t ile, int limit)
{
    return ::poll(deskryptory, ile, limit);
}

int WywolaniaJadra::atrybutyTerminala(int fd, termios* atrybuty)
{
    return ::tcgetattr(fd, atrybuty);
}

bool WywolaniaJadra::czyTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

int WywolaniaJadra::zamknij(int fd)
{
    return ::close(fd);
}

off_t WywolaniaJadra::przesun(int fd, off_t oIle, int skad)
{
    return ::lseek(fd, oIle, skad);
}

namespace {

// Odpowiedź, po której to samo wywołanie trzeba po prostu powtórzyć.
bool czyPrzerwane(ssize_t wynik)
{
    return wynik < 0 && errno == EINTR;
}

// Deskryptor z O_NONBLOCK nie jest jeszcze gotowy.
bool czyNiegotowy(ssize_t wynik)
{
    return wynik < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Czeka w poll, aż deskryptor będzie gotowy. Rozłączenie zamiast gotowości
// daje jeszcze jedną próbę: z potoku da ona zwykły koniec wejścia, a FIFO
// mogło w tym czasie dostać nowego pisarza. Dopiero drugie rozłączenie z rzędu,
// bez postępu pomiędzy, to błąd: terminal bez drugiej strony kręciłby inaczej
// pętlą EAGAIN i poll bez końca. Fałsz, gdy czekać nie ma na co (errno mówi
// dlaczego).
bool poczekaj(WywolaniaSystemowe& wywolania, int deskryptor, short zdarzenie, bool& poRozlaczeniu)
{
    pollfd oczekiwany{.fd = deskryptor, .events = zdarzenie, .revents = 0};
    while (wywolania.czekaj(&oczekiwany, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    const bool rozlaczenie = (oczekiwany.revents & zdarzenie) == 0;
    if (rozlaczenie && poRozlaczeniu) {
        errno = EIO;
        return false;
    }
    poRozlaczeniu = rozlaczenie;
    return true;
}

// Co znaczy odczyt, który dał 0 bajtów.
enum class ZeroBajtow : std::uint8_t { koniecWejscia, jeszczeNic, rozlaczenie };

// Na pliku i potoku 0 bajtów to koniec wejścia, na terminalu niekoniecznie.
// Bez trybu kanonicznego (np. VMIN=0) terminal nie ma klawisza końca wejścia
// i 0 znaczy „jeszcze nic”. Po rozłączeniu jądro też daje 0, choć to błąd;
// rozłączony terminal odmawia wtedy tcgetattr z EIO.
ZeroBajtow coZnaczyZero(WywolaniaSystemowe& wywolania, int deskryptor)
{
    termios atrybuty{};
    if (wywolania.atrybutyTerminala(deskryptor, &atrybuty) != 0) {
        return errno == EIO ? ZeroBajtow::rozlaczenie : ZeroBajtow::koniecWejscia;
    }
    return (atrybuty.c_lflag & static_cast<tcflag_t>(ICANON)) == 0U ? ZeroBajtow::jeszczeNic
                                                                    : ZeroBajtow::koniecWejscia;
}

} // namespace

BuforWyjscia::BuforWyjscia(int fd, WywolaniaSystemowe& systemowe)
    : wywolania(&systemowe),
      deskryptor(fd),
      terminal(systemowe.czyTerminal(fd)),
      bufor(std::make_unique<BlokBufora>())
{
    setp(bufor->data(), bufor->data() + bufor->size());
}

BuforWyjscia::int_type BuforWyjscia::overflow(int_type znak)
{
    if (!wypchnij()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(znak, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(znak);
        pbump(1);
    }
    return traits_type::not_eof(znak);
}

int BuforWyjscia::sync()
{
    return wypchnij() ? 0 : -1;
}

bool BuforWyjscia::wypchnij()
{
    if (bladZapisu != 0) {
        return false;
    }
    const char* poczatek = pbase();
    bool poRozlaczeniu = false;
    while (poczatek < pptr()) {
        const auto reszta = static_cast<std::size_t>(pptr() - poczatek);
        const ssize_t zapisane = wywolania->pisz(deskryptor, poczatek, reszta);
        if (zapisane > 0) {
            poczatek += zapisane;
            poRozlaczeniu = false;
            continue;
        }
        if (czyPrzerwane(zapisane)) {
            continue;
        }
        if (czyNiegotowy(zapisane) && poczekaj(*wywolania, deskryptor, POLLOUT, poRozlaczeniu)) {
            continue;
        }
        // Błąd (errno mówi jaki, także po nieudanym czekaniu). write nie zwraca
        // 0 dla niepustego bufora; gdyby jednak, nie kręcimy się w kółko.
        bladZapisu = zapisane < 0 ? errno : EIO;
        setp(bufor->data(), bufor->data()); // reszta i tak już nie dojdzie
        return false;
    }
    setp(bufor->data(), bufor->data() + bufor->size());
    return true;
}

void BuforWyjscia::zamknij()
{
    wypchnij();
    if (wywolania->zamknij(deskryptor) != 0 && bladZapisu == 0) {
        bladZapisu = errno;
    }
    // Numer deskryptora może dostać ktoś inny: dalszy zapis ma się nie udać.
    deskryptor = -1;
}

BuforWejscia::BuforWejscia(int fd, WywolaniaSystemowe& systemowe, BuforWyjscia& doWypchniecia)
    : wywolania(&systemowe),
      deskryptor(fd),
      wyjscie(&doWypchniecia),
      bufor(std::make_unique<BlokBufora>())
{
    setg(bufor->data(), bufor->data(), bufor->data());
}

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
    if (!wyjscie->wypchnij()) {
        // Pytania nikt nie zobaczy, więc i odpowiedzi nie czytamy. Błąd zgłasza main.
        koniec = true;
        return traits_type::eof();
    }
    bool poRozlaczeniu = false;
    for (;;) {
        const ssize_t przeczytane = wywolania->czytaj(deskryptor, bufor->data(), bufor->size());
        if (przeczytane > 0) {
            setg(bufor->data(), bufor->data(), bufor->data() + przeczytane);
            return traits_type::to_int_type(*gptr());
        }
        if (czyPrzerwane(przeczytane)) {
            continue;
        }
        if (przeczytane == 0) {
            const ZeroBajtow zero = coZnaczyZero(*wywolania, deskryptor);
            if (zero == ZeroBajtow::jeszczeNic &&
                poczekaj(*wywolania, deskryptor, POLLIN, poRozlaczeniu)) {
                continue;
            }
            // Koniec wejścia albo rozłączenie; przebieg kończy się tak samo,
            // ale błąd main zgłosi.
            if (zero != ZeroBajtow::koniecWejscia) {
                bladOdczytu = zero == ZeroBajtow::rozlaczenie ? EIO : errno;
            }
        } else if (czyNiegotowy(przeczytane) &&
                   poczekaj(*wywolania, deskryptor, POLLIN, poRozlaczeniu)) {
            continue;
        } else {
            bladOdczytu = errno;
        }
        koniec = true;
        return traits_type::eof();
    }
}

void BuforWejscia::oddajReszte()
{
    const auto reszta = static_cast<off_t>(egptr() - gptr());
    if (reszta == 0) {
        return; // także po końcu wejścia i po błędzie odczytu: bufor jest wtedy pusty
    }
    if (wywolania->przesun(deskryptor, -reszta, SEEK_CUR) < 0) {
        if (errno != ESPIPE) {
            bladOdczytu = errno;
        }
        return;
    }
    // Oddane bajty należą już do następnego czytelnika.
    setg(bufor->data(), bufor->data(), bufor->data());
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

std::ostream& koniecLinii(std::ostream& strumien)
{
    strumien.put('\n');
    // Porównanie typów zamiast dynamic_cast: kilka instrukcji na linię zamiast
    // kilkudziesięciu, a BuforWyjscia nie ma klas pochodnych (final), więc
    // równy typ to dokładnie ten bufor.
    const std::streambuf* const bufor = strumien.rdbuf();
    if (bufor != nullptr && typeid(*bufor) == typeid(BuforWyjscia) &&
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-static-cast-downcast): typ sprawdzony wyżej
        static_cast<const BuforWyjscia*>(bufor)->naTerminal()) {
        strumien.flush();
    }
    return strumien;
}

void czytajLinie(std::string& linia)
{
    // Po końcu wejścia getline nie dotyka tekstu: nie może zostać poprzednia odpowiedź.
    linia.clear();
    std::getline(std::cin, linia);
}

void czytajZnak()
{
    std::cin.get();
}
