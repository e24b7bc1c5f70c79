// Cel libFuzzera: cały przebieg na dowolnych bajtach wejścia, przez prawdziwe
// bufory programu. Podstawione wywołania systemowe podają wejście porcjami,
// których wielkość wybiera fuzzer, przeplatane EINTR i EAGAIN, z krótkimi
// zapisami i z błędem odczytu w wybranym miejscu.
//
// Dane fuzzera: pierwszy bajt modulo 32 to liczba bajtów sterujących, które
// idą za nim; jego bit 0x20 mówi, że wyjście jest terminalem (każda linia
// wychodzi od razu), a bit 0x40, że close wyjścia zgłasza EIO, jak NFS i FUSE,
// choć wszystko już zapisano. Reszta to standardowe wejście. Bajt sterujący opisuje jeden
// odczyt (i, osobno, jeden zapis): poniżej 0x80 porcja 1..128 bajtów,
// 0x80..0xBF EINTR, 0xC0..0xEF EAGAIN. Tylko dla odczytu: 0xF0..0xFD to
// 0 bajtów z terminala bez trybu kanonicznego („jeszcze nic”), 0xFE
// rozłączony terminal (0 bajtów, a tcgetattr daje EIO), 0xFF błąd odczytu EIO;
// przy zapisie te bajty to EAGAIN.
//
// Sprawdza, że:
// - przebieg pocięty na porcje pisze bajt w bajt to samo, co przebieg, który
//   dostaje wejście w jednym kawałku, i kończy się wynikiem 0;
// - po błędzie odczytu albo rozłączeniu pisze to samo, co przebieg, którego
//   wejście kończy się w tym miejscu, dodaje komunikat na stderr i kończy się
//   wynikiem 1;
// - błąd zamknięcia wyjścia nie zmienia wyjścia, dodaje komunikat o błędzie
//   zapisu (po komunikacie o błędzie odczytu, jeśli był) i daje wynik 1;
// - program nie czyta po końcu wejścia ani po błędzie, a w chwili odczytu
//   nie trzyma w buforze niczego, co napisał; wyjście zamyka raz, na końcu,
//   i potem już nic nie pisze;
// - po udanym przebiegu wejście zostaje w tym samym miejscu, jakkolwiek było
//   pocięte: tuż za ostatnim przetworzonym bajtem; po błędzie (także przy
//   zamknięciu) nie jest cofane;
// - wyjście zaczyna się tytułem, kończy zamykającym pytaniem i rośnie
//   najwyżej liniowo z wejściem.

#include "przebieg.h"
#include "strumienie.h"
#include "teksty.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

namespace {

// Najdłuższy ciąg wyjścia na jeden bajt wejścia (pusta odpowiedź: komunikat,
// pusta linia, pytanie) mieści się w 128 bajtach.
constexpr std::size_t bajtowNaBajtWejscia = 128;
constexpr bool odrzucenieMiesciSie(const teksty::PoleLiczbowe& pole)
{
    return std::max(pole.toNieLiczba.size(), pole.pozaZakresem.size()) + 1 + pole.pytanie.size() <=
           bajtowNaBajtWejscia;
}
static_assert(odrzucenieMiesciSie(teksty::poleDzien) && odrzucenieMiesciSie(teksty::poleMiesiac) &&
              odrzucenieMiesciSie(teksty::poleRok) && odrzucenieMiesciSie(teksty::poleGodzina) &&
              odrzucenieMiesciSie(teksty::poleMinuta));
constexpr std::size_t stalyNarzut = 512;

void wymagaj(bool warunek, const char* co)
{
    if (!warunek) {
        // Przez std::clog: std::cerr w trakcie przebiegu zbiera komunikaty programu.
        std::clog << "kalendarz_fuzz: " << co << '\n' << std::flush;
        std::abort();
    }
}

// Jeden przebieg: co system ma podać programowi i co od niego dostał.
struct Przebieg {
    std::string_view wejscie;
    std::string_view sterowanieOdczytu;
    std::string_view sterowanieZapisu;
    bool wyjscieToTerminal = false;
    bool zamkniecieZawodzi = false;
    std::size_t podane = 0;
    bool poKoncu = false;
    bool bladWstrzykniety = false;
    bool jeszczeNic = false; // ostatnie 0 bajtów z terminala bez trybu kanonicznego
    bool rozlaczony = false;
    bool zamkniete = false;
    // Pozycja wejścia po przebiegu: za ostatnim bajtem przetworzonym.
    std::size_t pozycja = 0;
    bool przesuniete = false;
    std::string wyjscie;
    std::string bledy;
    int wynik = -1;
};

// Następny bajt sterujący albo -1, gdy się skończyły: wtedy pełne porcje.
int nastepny(std::string_view& sterowanie)
{
    if (sterowanie.empty()) {
        return -1;
    }
    const auto bajt = static_cast<unsigned char>(sterowanie.front());
    sterowanie.remove_prefix(1);
    return bajt;
}

// 0x80..0xBF: wywołanie przerwane sygnałem, 0xC0 i wyżej: deskryptor z O_NONBLOCK
// nie jest gotowy (bajty od 0xF0, które tylko odczyt rozumie inaczej, też). Prawda, gdy wywołanie
// ma się nie udać (errno już ustawione).
bool czyPrzerwac(int bajt)
{
    if (bajt < 0x80) {
        return false;
    }
    errno = bajt >= 0xC0 ? EAGAIN : EINTR;
    return true;
}

// Wywołania systemowe jednego przebiegu: podają mu wejście i zbierają, co
// napisał, według jego skryptu.
class Podstawione final : public WywolaniaSystemowe {
public:
    explicit Podstawione(Przebieg& stan) : p(&stan) {}

    ssize_t pisz(int /*fd*/, const void* dane, std::size_t ile) override
    {
        wymagaj(!p->zamkniete, "zapis po zamknięciu wyjścia");
        std::size_t porcja = ile;
        const int bajt = nastepny(p->sterowanieZapisu);
        if (czyPrzerwac(bajt)) {
            return -1;
        }
        if (bajt >= 0) {
            porcja = std::min(ile, static_cast<std::size_t>(bajt) + 1);
        }
        p->wyjscie.append(static_cast<const char*>(dane), porcja);
        return static_cast<ssize_t>(porcja);
    }

    ssize_t czytaj(int /*fd*/, void* bufor, std::size_t ile) override
    {
        wymagaj(!p->poKoncu, "odczyt po końcu wejścia albo po błędzie odczytu");
        // Wszystko, co program napisał, musi już być u nas: wypchnięcie teraz
        // nie może niczego dopisać.
        const std::size_t dotad = p->wyjscie.size();
        std::cout.rdbuf()->pubsync();
        // pubsync dopisuje do p->wyjscie przez pisz(), czego cppcheck nie widzi.
        // cppcheck-suppress knownConditionTrueFalse
        wymagaj(p->wyjscie.size() == dotad, "odczyt, choć wyjście wciąż czeka w buforze");

        std::size_t porcja = ile;
        const int bajt = nastepny(p->sterowanieOdczytu);
        if (bajt == 0xFF || bajt == 0xFE) {
            p->poKoncu = true;
            p->bladWstrzykniety = true;
            if (bajt == 0xFE) {
                p->rozlaczony = true;
                return 0;
            }
            errno = EIO;
            return -1;
        }
        if (bajt >= 0xF0) {
            p->jeszczeNic = true;
            return 0;
        }
        if (czyPrzerwac(bajt)) {
            return -1;
        }
        if (bajt >= 0) {
            porcja = static_cast<std::size_t>(bajt) + 1;
        }
        porcja = std::min({porcja, ile, p->wejscie.size() - p->podane});
        if (porcja == 0) {
            p->poKoncu = true;
            return 0;
        }
        std::memcpy(bufor, p->wejscie.data() + p->podane, porcja);
        p->podane += porcja;
        p->pozycja = p->podane;
        return static_cast<ssize_t>(porcja);
    }

    // Deskryptor „staje się gotowy” od razu: następna próba idzie dalej.
    int czekaj(pollfd* deskryptory, nfds_t /*ile*/, int /*limit*/) override
    {
        deskryptory->revents = deskryptory->events;
        return 1;
    }

    // Wejście to terminal tylko wtedy, gdy skrypt tak chce: zaraz po „jeszcze nic”
    // bez trybu kanonicznego, po rozłączeniu rozłączony; inaczej zwykły plik.
    int atrybutyTerminala(int /*fd*/, termios* atrybuty) override
    {
        if (p->rozlaczony) {
            errno = EIO;
            return -1;
        }
        if (p->jeszczeNic) {
            p->jeszczeNic = false;
            *atrybuty = termios{};
            return 0;
        }
        errno = ENOTTY;
        return -1;
    }

    // Pyta o to tylko bufor wyjścia.
    bool czyTerminal(int /*fd*/) override { return p->wyjscieToTerminal; }

    int zamknij(int /*fd*/) override
    {
        wymagaj(!p->zamkniete, "wyjście zamknięte drugi raz");
        p->zamkniete = true;
        if (p->zamkniecieZawodzi) {
            errno = EIO;
            return -1;
        }
        return 0;
    }

    // Wejście to plik, który da się przesuwać: cofnięcie po przebiegu zostawia
    // pozycję tuż za ostatnim przetworzonym bajtem.
    off_t przesun(int /*fd*/, off_t oIle, int skad) override
    {
        wymagaj(skad == SEEK_CUR && oIle < 0, "przesunięcie wejścia inne niż cofnięcie");
        wymagaj(!p->przesuniete && !p->poKoncu, "cofnięcie drugi raz albo po końcu wejścia");
        wymagaj(p->zamkniete, "cofnięcie wejścia przed zamknięciem wyjścia");
        const auto cofniete = static_cast<std::size_t>(-oIle);
        wymagaj(cofniete <= p->pozycja, "cofnięcie przed początek wejścia");
        p->pozycja -= cofniete;
        p->przesuniete = true;
        return static_cast<off_t>(p->pozycja);
    }

private:
    Przebieg* p;
};

void uruchom(Przebieg& p)
{
    std::stringbuf bledy;
    std::streambuf* const staryCerr = std::cerr.rdbuf(&bledy);
    Podstawione wywolania(p);
    p.wynik = przebieg(wywolania);
    wymagaj(p.zamkniete, "wyjście nie zostało zamknięte");
    std::cerr.rdbuf(staryCerr);
    p.bledy = bledy.str();
}

// Wejście w jednym kawałku, bez przerw i błędów.
Przebieg wJednymKawalku(std::string_view wejscie)
{
    Przebieg p;
    p.wejscie = wejscie;
    uruchom(p);
    wymagaj(p.wynik == 0 && p.bledy.empty(), "przebieg bez błędów nie daje wyniku 0");
    return p;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // Jak w main: odpowiedzi nie wypychają wyjścia, robi to bufor wejścia.
    std::cin.tie(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar)
{
    std::string_view wszystko(reinterpret_cast<const char*>(dane), rozmiar);
    std::size_t ileSterujacych = 0;
    unsigned char pierwszy = 0;
    if (!wszystko.empty()) {
        pierwszy = static_cast<unsigned char>(wszystko[0]);
        ileSterujacych = std::min<std::size_t>(pierwszy % 32U, wszystko.size() - 1);
        wszystko.remove_prefix(1);
    }
    const std::string_view sterowanie = wszystko.substr(0, ileSterujacych);
    const std::string_view wejscie = wszystko.substr(ileSterujacych);

    static const std::string tytul =
        std::string(teksty::tytul) + "\n\n" + std::string(teksty::wprowadzanie) + "\n";
    static const std::string zamkniecie = std::string(teksty::zamkniecie) + "\n";
    static const std::string bladOdczytu =
        std::string(teksty::bladOdczytu) + "Input/output error\n";
    static const std::string bladZapisu = std::string(teksty::bladZapisu) + "Input/output error\n";

    const Przebieg calosc = wJednymKawalku(wejscie);
    const std::string& tekst = calosc.wyjscie;
    wymagaj(tekst.starts_with(tytul), "wyjście nie zaczyna się tytułem");
    wymagaj(tekst.ends_with(zamkniecie), "wyjście nie kończy się zamykającym pytaniem");
    wymagaj(tekst.size() <= (bajtowNaBajtWejscia * wejscie.size()) + stalyNarzut,
            "wyjście rośnie szybciej niż wejście");

    Przebieg pociety;
    pociety.wejscie = wejscie;
    pociety.sterowanieOdczytu = sterowanie;
    pociety.sterowanieZapisu = sterowanie;
    pociety.wyjscieToTerminal = (pierwszy & 0x20U) != 0;
    pociety.zamkniecieZawodzi = (pierwszy & 0x40U) != 0;
    uruchom(pociety);
    if (!pociety.bladWstrzykniety && !pociety.zamkniecieZawodzi) {
        wymagaj(pociety.wynik == 0 && pociety.bledy.empty(), "porcje zmieniają wynik");
        wymagaj(pociety.wyjscie == tekst, "porcje zmieniają wyjście");
        wymagaj(pociety.pozycja == calosc.pozycja,
                "porcje zmieniają pozycję, w której zostaje wejście");
        return 0;
    }
    wymagaj(pociety.wynik == 1, "błąd odczytu albo zamknięcia nie daje wyniku 1");
    wymagaj(!pociety.przesuniete, "cofnięcie wejścia po błędzie odczytu albo zamknięcia");
    if (!pociety.bladWstrzykniety) {
        wymagaj(pociety.wyjscie == tekst, "błąd zamknięcia zmienia wyjście");
        wymagaj(pociety.bledy == bladZapisu, "błąd zamknięcia bez komunikatu na stderr");
        return 0;
    }
    // Błąd odczytu i rozłączenie kończą przebieg jak koniec wejścia w tym samym miejscu.
    const Przebieg urwany = wJednymKawalku(wejscie.substr(0, pociety.podane));
    wymagaj(pociety.bledy == bladOdczytu + (pociety.zamkniecieZawodzi ? bladZapisu : ""),
            "błąd odczytu bez komunikatu na stderr");
    wymagaj(pociety.wyjscie == urwany.wyjscie,
            "po błędzie odczytu wyjście inne niż po końcu wejścia w tym miejscu");
    return 0;
}
