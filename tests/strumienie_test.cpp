#include "przebieg.h"
#include "strumienie.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Przypadek z tabeli GoogleTest wypisuje się swoją nazwą. Bez tego GoogleTest
// wypisuje surowe bajty struktury (z adresami), a CTest bierze ten opis do
// nazwy testu (# GetParam() = ...): nazwa zmieniałaby się z każdym budowaniem.
// Szablon łapie każdą strukturę z polem nazwa; własny PrintTo (zwykła funkcja)
// ma pierwszeństwo przed szablonem.
// clang-format 14 i 19 łamią requires każdy inaczej, więc tu ręcznie.
// clang-format off
template <typename Przypadek>
    requires requires { Przypadek::nazwa; }
void PrintTo(const Przypadek& przypadek, std::ostream* strumien)
// clang-format on
{
    *strumien << przypadek.nazwa;
}

// Jedna odpowiedź podstawionego wywołania: bajty (dla odczytu), liczba
// przyjętych bajtów (dla zapisu) albo błąd z errno.
struct Odpowiedz {
    std::string bajty;
    std::size_t przyjete = 0;
    int blad = 0;
};

Odpowiedz bajty(std::string tekst)
{
    return {std::move(tekst), 0, 0};
}
Odpowiedz przyjmij(std::size_t ile)
{
    return {"", ile, 0};
}
Odpowiedz blad(int numer)
{
    return {"", 0, numer};
}

// Czym dla buforów jest deskryptor, gdy pytają go o tryb terminala.
enum class Terminal { brak, kanoniczny, niekanoniczny, rozlaczony };

// Podstawia read, write, poll, tcgetattr, isatty, close i lseek skryptem
// odpowiedzi i zapisuje, co i w jakiej kolejności bufory z nimi robią. Sam test
// jest wywołaniami systemowymi swoich buforów.
class ZeSkryptem : public ::testing::Test, public WywolaniaSystemowe {
protected:
    std::deque<Odpowiedz> odczyty;
    std::deque<Odpowiedz> zapisy; // gdy pusto: zapis przyjmuje wszystko
    // Zdarzenia z kolejnych poll (0 = EINTR); gdy pusto: deskryptor gotowy.
    std::deque<short> oczekiwania;
    Terminal terminal = Terminal::brak;
    // Odpowiedź isatty; bufor wyjścia pyta o nią raz, przy tworzeniu.
    bool wyjscieTerminal = false;
    std::vector<int> pytaniaOTerminal;
    int bladZamkniecia = 0;
    int bladPrzesuniecia = 0;
    std::vector<std::string> dziennik;
    std::string zapisane;

    // Jak w programie: bufor wejścia wypycha to wyjście przed każdym odczytem.
    BuforWyjscia buforWyjscia{1, *this};
    std::ostream wyjscie{&buforWyjscia};
    BuforWejscia buforWejscia{0, *this, buforWyjscia};
    std::istream wejscie{&buforWejscia};

public:
    ssize_t czytaj(int /*fd*/, void* bufor, std::size_t ile) override
    {
        dziennik.emplace_back("czytaj");
        if (odczyty.empty()) {
            ADD_FAILURE() << "odczyt spoza skryptu";
            return 0;
        }
        const Odpowiedz o = odczyty.front();
        odczyty.pop_front();
        if (o.blad != 0) {
            errno = o.blad;
            return -1;
        }
        EXPECT_LE(o.bajty.size(), ile);
        std::memcpy(bufor, o.bajty.data(), o.bajty.size());
        return static_cast<ssize_t>(o.bajty.size());
    }
    ssize_t pisz(int /*fd*/, const void* dane, std::size_t ile) override
    {
        std::size_t przyjete = ile;
        if (!zapisy.empty()) {
            const Odpowiedz o = zapisy.front();
            zapisy.pop_front();
            if (o.blad != 0) {
                dziennik.emplace_back("pisz: błąd");
                errno = o.blad;
                return -1;
            }
            przyjete = std::min(ile, o.przyjete);
        }
        const std::string kawalek(static_cast<const char*>(dane), przyjete);
        dziennik.push_back("pisz " + kawalek);
        zapisane += kawalek;
        return static_cast<ssize_t>(przyjete);
    }
    int czekaj(pollfd* deskryptory, nfds_t /*ile*/, int /*limit*/) override
    {
        dziennik.emplace_back(deskryptory->events == POLLIN ? "czekaj na odczyt"
                                                            : "czekaj na zapis");
        short zdarzenia = deskryptory->events;
        if (!oczekiwania.empty()) {
            zdarzenia = oczekiwania.front();
            oczekiwania.pop_front();
        }
        if (zdarzenia == 0) {
            errno = EINTR;
            return -1;
        }
        deskryptory->revents = zdarzenia;
        return 1;
    }
    int atrybutyTerminala(int /*fd*/, termios* atrybuty) override
    {
        switch (terminal) {
        case Terminal::brak:
            errno = ENOTTY;
            return -1;
        case Terminal::rozlaczony:
            errno = EIO;
            return -1;
        case Terminal::kanoniczny:
            *atrybuty = termios{};
            atrybuty->c_lflag = ICANON | ECHO;
            return 0;
        case Terminal::niekanoniczny:
            *atrybuty = termios{};
            return 0;
        }
        return -1;
    }
    bool czyTerminal(int fd) override
    {
        pytaniaOTerminal.push_back(fd);
        return wyjscieTerminal;
    }
    int zamknij(int /*fd*/) override
    {
        dziennik.emplace_back("zamknij");
        if (bladZamkniecia != 0) {
            errno = bladZamkniecia;
            return -1;
        }
        return 0;
    }
    off_t przesun(int /*fd*/, off_t oIle, int skad) override
    {
        EXPECT_EQ(skad, SEEK_CUR);
        dziennik.push_back("przesun " + std::to_string(oIle));
        if (bladPrzesuniecia != 0) {
            errno = bladPrzesuniecia;
            return -1;
        }
        return 100;
    }
};

const auto nazwaPrzypadku = [](const auto& przypadek) {
    return std::string(przypadek.param.nazwa);
};

using BuforWejsciaTest = ZeSkryptem;

TEST_F(BuforWejsciaTest, WypychaWyjscieTuzPrzedKazdymOdczytem)
{
    odczyty = {bajty("ab"), bajty("c")};

    wyjscie << "Pytanie 1: ";
    EXPECT_EQ(wejscie.get(), 'a');
    wyjscie << "Pytanie 2: ";
    EXPECT_EQ(wejscie.get(), 'b'); // już w buforze: system nie jest pytany
    EXPECT_EQ(wejscie.get(), 'c');
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz Pytanie 1: ", "czytaj",
                                                  "pisz Pytanie 2: ", "czytaj"}));
}

TEST_F(BuforWejsciaTest, PrzerwanyOdczytIPollPowtarzaANieblokujacyCzeka)
{
    odczyty = {blad(EINTR), blad(EAGAIN), bajty("12\n"), blad(EWOULDBLOCK), bajty("3"), bajty("")};
    oczekiwania = {0, POLLIN}; // pierwsze czekanie przerwane sygnałem

    std::string linia;
    std::getline(wejscie, linia);
    EXPECT_EQ(linia, "12");
    std::getline(wejscie, linia);
    EXPECT_EQ(linia, "3");
    EXPECT_EQ(dziennik, (std::vector<std::string>{"czytaj", "czytaj", "czekaj na odczyt",
                                                  "czekaj na odczyt", "czytaj", "czytaj",
                                                  "czekaj na odczyt", "czytaj", "czytaj"}));
}

struct KoniecWejscia {
    const char* nazwa;
    Odpowiedz ostatni;
    Terminal terminal;
    int bladOdczytu;
};

class KoniecJestTrwaly : public ZeSkryptem, public ::testing::WithParamInterface<KoniecWejscia> {};

// Po końcu wejścia i po błędzie odczytu program już nie pyta systemu: na
// terminalu kolejne Ctrl-D nie może wskrzesić wcześniejszej odpowiedzi.
// Rozłączony terminal daje 0 bajtów jak Ctrl-D, ale to błąd odczytu.
TEST_P(KoniecJestTrwaly, PotemNicNieCzyta)
{
    odczyty = {bajty("ab"), GetParam().ostatni};
    terminal = GetParam().terminal;

    std::string linia;
    std::getline(wejscie, linia);
    EXPECT_EQ(linia, "ab");
    EXPECT_TRUE(wejscie.eof());
    wejscie.clear();
    EXPECT_EQ(wejscie.get(), std::istream::traits_type::eof());
    EXPECT_EQ(buforWejscia.blad(), GetParam().bladOdczytu);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"czytaj", "czytaj"}));
}

INSTANTIATE_TEST_SUITE_P(
    Konce, KoniecJestTrwaly,
    ::testing::Values(KoniecWejscia{"zwyklyKoniec", bajty(""), Terminal::brak, 0},
                      KoniecWejscia{"ctrlD", bajty(""), Terminal::kanoniczny, 0},
                      KoniecWejscia{"rozlaczonyTerminal", bajty(""), Terminal::rozlaczony, EIO},
                      KoniecWejscia{"bladIO", blad(EIO), Terminal::kanoniczny, EIO},
                      KoniecWejscia{"katalog", blad(EISDIR), Terminal::brak, EISDIR}),
    nazwaPrzypadku);

TEST_F(BuforWejsciaTest, TerminalBezTrybuKanonicznegoCzekaZamiastKonczyc)
{
    // VMIN=0: odczyt daje 0 bajtów, gdy nic jeszcze nie wpisano. Klawisza końca
    // wejścia taki terminal nie ma, więc trzeba poczekać na bajty.
    terminal = Terminal::niekanoniczny;
    odczyty = {bajty(""), bajty(""), bajty("x")};

    wyjscie << "Pytanie: ";
    EXPECT_EQ(wejscie.get(), 'x');
    EXPECT_EQ(buforWejscia.blad(), 0);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz Pytanie: ", "czytaj", "czekaj na odczyt",
                                                  "czytaj", "czekaj na odczyt", "czytaj"}));
}

TEST_F(BuforWejsciaTest, NieCzytaGdyWyjsciaNieDaSieZapisac)
{
    zapisy = {blad(ENOSPC)};

    wyjscie << "Pytanie: ";
    EXPECT_EQ(wejscie.get(), std::istream::traits_type::eof());
    EXPECT_EQ(buforWyjscia.blad(), ENOSPC);
    EXPECT_EQ(buforWejscia.blad(), 0);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz: błąd"}));
}

// Skrypt odczytów i poll po EAGAIN (albo, bez trybu kanonicznego, po 0 bajtów)
// na wejściu oraz oczekiwany wynik.
struct Rozlaczenie {
    const char* nazwa;
    Terminal terminal;
    std::deque<Odpowiedz> odczyty;
    std::deque<short> oczekiwania;
    int znak;
    int bladOdczytu;
};

class RozlaczenieWCzasieCzekania : public ZeSkryptem,
                                   public ::testing::WithParamInterface<Rozlaczenie> {};

TEST_P(RozlaczenieWCzasieCzekania, KonczySieBledemTylkoBezWyjscia)
{
    terminal = GetParam().terminal;
    odczyty = GetParam().odczyty;
    oczekiwania = GetParam().oczekiwania;

    EXPECT_EQ(wejscie.get(), GetParam().znak);
    EXPECT_EQ(buforWejscia.blad(), GetParam().bladOdczytu);
    EXPECT_TRUE(odczyty.empty());
    EXPECT_TRUE(oczekiwania.empty());
}

constexpr int koniec = std::istream::traits_type::eof();

INSTANTIATE_TEST_SUITE_P(
    Przypadki, RozlaczenieWCzasieCzekania,
    ::testing::Values(
        // Potok zamknięty w czasie czekania: następny odczyt daje zwykły koniec.
        Rozlaczenie{
            "potokZamkniety", Terminal::brak, {blad(EAGAIN), bajty("")}, {POLLHUP}, koniec, 0},
        // FIFO bez pisarza, który zaraz potem przychodzi nowy: czekamy dalej.
        Rozlaczenie{"noweFifo",
                    Terminal::brak,
                    {blad(EAGAIN), blad(EAGAIN), bajty("x")},
                    {POLLHUP, POLLIN},
                    'x',
                    0},
        // Deskryptor, który po rozłączeniu wciąż daje EAGAIN, a poll znów
        // rozłączenie: błąd, a nie pętla bez końca.
        Rozlaczenie{"wciazRozlaczony",
                    Terminal::brak,
                    {blad(EAGAIN), blad(EAGAIN)},
                    {POLLHUP, POLLHUP},
                    koniec,
                    EIO},
        // Gotowość między dwoma rozłączeniami: drugie liczy się od nowa.
        Rozlaczenie{"gotowoscMiedzyRozlaczeniami",
                    Terminal::brak,
                    {blad(EAGAIN), blad(EAGAIN), blad(EAGAIN), bajty("x")},
                    {POLLHUP, POLLIN, POLLHUP},
                    'x',
                    0},
        // Terminal z VMIN=0 czeka po pustym odczycie; dwa rozłączenia z rzędu
        // to błąd odczytu, a nie zwykły koniec wejścia.
        Rozlaczenie{"vmin0Rozlaczony",
                    Terminal::niekanoniczny,
                    {bajty(""), bajty("")},
                    {POLLHUP, POLLHUP},
                    koniec,
                    EIO}),
    nazwaPrzypadku);

// Rozłączenie w czasie jednego odczytu nie przechodzi na następny: każdy
// odczyt zaczyna liczyć rozłączenia od zera.
TEST_F(BuforWejsciaTest, RozlaczenieNieprzechodziNaNastepnyOdczyt)
{
    odczyty = {blad(EAGAIN), bajty("x"), blad(EAGAIN), bajty("y")};
    oczekiwania = {POLLHUP, POLLHUP};

    EXPECT_EQ(wejscie.get(), 'x');
    EXPECT_EQ(wejscie.get(), 'y');
    EXPECT_EQ(buforWejscia.blad(), 0);
    EXPECT_TRUE(odczyty.empty());
    EXPECT_TRUE(oczekiwania.empty());
}

// Po przebiegu, w którym przetworzono jedną linię: odczyty, wynik lseek
// i oczekiwane wywołania oraz błąd.
struct OddanieReszty {
    const char* nazwa;
    std::deque<Odpowiedz> odczyty;
    int bladPrzesuniecia;
    std::vector<std::string> dziennik;
    int bladOdczytu;
};

class OddanieResztyWejscia : public ZeSkryptem,
                             public ::testing::WithParamInterface<OddanieReszty> {};

TEST_P(OddanieResztyWejscia, CofaPozycjeOTyleIleNieprzetworzone)
{
    odczyty = GetParam().odczyty;
    bladPrzesuniecia = GetParam().bladPrzesuniecia;
    terminal = Terminal::kanoniczny;

    std::string linia;
    std::getline(wejscie, linia);
    dziennik.clear();
    buforWejscia.oddajReszte();
    EXPECT_EQ(dziennik, GetParam().dziennik);
    EXPECT_EQ(buforWejscia.blad(), GetParam().bladOdczytu);
    EXPECT_TRUE(odczyty.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Przypadki, OddanieResztyWejscia,
    ::testing::Values(
        // Dwie linie w buforze, przetworzona jedna: druga wraca do pliku.
        OddanieReszty{"resztaWPliku", {bajty("ab\ncde\n")}, 0, {"przesun -4"}, 0},
        // Reszta z drugiego bloku: liczy się tylko to, co zostało w buforze.
        OddanieReszty{"resztaZDrugiegoOdczytu", {bajty("a"), bajty("b\ncd")}, 0, {"przesun -2"}, 0},
        OddanieReszty{"wszystkoPrzetworzone", {bajty("ab\n")}, 0, {}, 0},
        OddanieReszty{"poKoncuWejscia", {bajty("ab"), bajty("")}, 0, {}, 0},
        OddanieReszty{"poBledzieOdczytu", {bajty("ab"), blad(EIO)}, 0, {}, EIO},
        // Potok, terminal, gniazdo: reszty nie da się oddać i to nie błąd.
        OddanieReszty{"potok", {bajty("ab\ncd")}, ESPIPE, {"przesun -2"}, 0},
        // Plik, którego pozycji nie da się cofnąć: następny czytelnik dostałby
        // nie to, co trzeba.
        OddanieReszty{"nieudanePrzesuniecie", {bajty("ab\ncd")}, EINVAL, {"przesun -2"}, EINVAL}),
    nazwaPrzypadku);

using BuforWyjsciaTest = ZeSkryptem;

TEST_F(BuforWyjsciaTest, RozlaczenieZamiastGotowosciToBlad)
{
    // Terminal bez drugiej strony: poll zgłasza rozłączenie, a write wciąż EAGAIN.
    zapisy = {blad(EAGAIN), blad(EAGAIN)};
    oczekiwania = {POLLHUP, POLLHUP};
    wyjscie << "abc" << std::flush;
    EXPECT_TRUE(wyjscie.bad());
    EXPECT_EQ(buforWyjscia.blad(), EIO);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz: błąd", "czekaj na zapis", "pisz: błąd",
                                                  "czekaj na zapis"}));
}

class PostepKasujeRozlaczenie : public ZeSkryptem,
                                public ::testing::WithParamInterface<std::deque<short>> {};

// Po rozłączeniu przyszedł postęp: następne rozłączenie liczy się od nowa.
TEST_P(PostepKasujeRozlaczenie, WszystkoDochodzi)
{
    zapisy = {blad(EAGAIN), przyjmij(2), blad(EAGAIN)};
    oczekiwania = GetParam();

    wyjscie << "abcdef" << std::flush;
    EXPECT_TRUE(wyjscie.good());
    EXPECT_EQ(buforWyjscia.blad(), 0);
    EXPECT_EQ(zapisane, "abcdef");
}

INSTANTIATE_TEST_SUITE_P(Oczekiwania, PostepKasujeRozlaczenie,
                         ::testing::Values(std::deque<short>{POLLHUP, POLLOUT},
                                           std::deque<short>{POLLHUP, POLLHUP}));

TEST_F(BuforWyjsciaTest, KrotkieIPrzerwaneZapisyDochodzaWCalosci)
{
    zapisy = {przyjmij(3), blad(EINTR), blad(EAGAIN), przyjmij(2)};

    wyjscie << "Kalendarz" << std::flush;
    EXPECT_TRUE(wyjscie.good());
    EXPECT_EQ(zapisane, "Kalendarz");
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz Kal", "pisz: błąd", "pisz: błąd",
                                                  "czekaj na zapis", "pisz en", "pisz darz"}));
}

TEST_F(BuforWyjsciaTest, WiecejNizBuforWychodziPelnymiBlokami)
{
    const std::string tekst(3 * 65536 + 5, 'x');

    wyjscie << tekst;
    EXPECT_EQ(dziennik.size(), 3U);
    wyjscie << std::flush;
    EXPECT_EQ(zapisane, tekst);
    EXPECT_EQ(dziennik.size(), 4U);
}

struct BladZapisu {
    const char* nazwa;
    Odpowiedz odpowiedz;
    int oczekiwany;
};

class PierwszyBladZapisu : public ZeSkryptem, public ::testing::WithParamInterface<BladZapisu> {};

// Pierwszy błąd zostaje zapamiętany: to on trafi do komunikatu, a dalej
// program już niczego nie próbuje pisać.
TEST_P(PierwszyBladZapisu, JestZapamietanyIKonczyPisanie)
{
    zapisy = {przyjmij(2), GetParam().odpowiedz, blad(EPIPE)};

    wyjscie << "abcdef" << std::flush;
    EXPECT_TRUE(wyjscie.bad());
    wyjscie.clear();
    wyjscie << "ghi" << std::flush;
    EXPECT_TRUE(wyjscie.bad());
    EXPECT_EQ(buforWyjscia.blad(), GetParam().oczekiwany);
    EXPECT_EQ(zapisane, "ab");
    EXPECT_EQ(zapisy.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Bledy, PierwszyBladZapisu,
                         ::testing::Values(BladZapisu{"pelnyDysk", blad(ENOSPC), ENOSPC},
                                           BladZapisu{"zeroBajtow", przyjmij(0), EIO}),
                         nazwaPrzypadku);

// Zamknięcie: najpierw reszta wyjścia, potem close, którego błąd (NFS, FUSE)
// liczy się jak błąd zapisu, ale nie przykrywa wcześniejszego.
struct Zamkniecie {
    const char* nazwa;
    std::deque<Odpowiedz> zapisy;
    int bladZamkniecia;
    std::vector<std::string> dziennik;
    int oczekiwany;
};

class ZamkniecieWyjscia : public ZeSkryptem, public ::testing::WithParamInterface<Zamkniecie> {};

TEST_P(ZamkniecieWyjscia, WypychaIZglaszaPierwszyBlad)
{
    zapisy = GetParam().zapisy;
    bladZamkniecia = GetParam().bladZamkniecia;

    wyjscie << "abc";
    buforWyjscia.zamknij();
    EXPECT_EQ(buforWyjscia.blad(), GetParam().oczekiwany);
    EXPECT_EQ(dziennik, GetParam().dziennik);
}

INSTANTIATE_TEST_SUITE_P(
    Przypadki, ZamkniecieWyjscia,
    ::testing::Values(
        Zamkniecie{"udane", {}, 0, {"pisz abc", "zamknij"}, 0},
        Zamkniecie{"bladPrzyZamknieciu", {}, EDQUOT, {"pisz abc", "zamknij"}, EDQUOT},
        Zamkniecie{"najpierwBladZapisu", {blad(ENOSPC)}, EIO, {"pisz: błąd", "zamknij"}, ENOSPC}),
    nazwaPrzypadku);

// Koniec linii: na terminalu wychodzi od razu, do pliku czeka w buforze.
// O terminal pyta się deskryptor bufora, nie standardowe wyjście procesu.
struct KoniecLinii {
    const char* nazwa;
    bool terminal;
    std::vector<std::string> przedWypchnieciem;
};

class KoniecLiniiNaWyjsciu : public ZeSkryptem,
                             public ::testing::WithParamInterface<KoniecLinii> {};

TEST_P(KoniecLiniiNaWyjsciu, NaTerminaluWypychaKazdaLinie)
{
    wyjscieTerminal = GetParam().terminal;
    pytaniaOTerminal.clear();
    BuforWyjscia bufor(7, *this);
    std::ostream strumien(&bufor);
    EXPECT_EQ(pytaniaOTerminal, std::vector<int>{7});

    strumien << "Pytanie: " << koniecLinii << "ab" << koniecLinii << "c";
    EXPECT_EQ(dziennik, GetParam().przedWypchnieciem);
    strumien << std::flush;
    EXPECT_EQ(zapisane, "Pytanie: \nab\nc");
    EXPECT_EQ(pytaniaOTerminal, std::vector<int>{7});
}

INSTANTIATE_TEST_SUITE_P(
    Wyjscia, KoniecLiniiNaWyjsciu,
    ::testing::Values(KoniecLinii{"terminal", true, {"pisz Pytanie: \n", "pisz ab\n"}},
                      KoniecLinii{"plik", false, {}}),
    nazwaPrzypadku);

// Strumień z innym buforem (np. w pamięci) dostaje sam znak nowej linii.
TEST(KoniecLiniiWInnymBuforze, DopisujeZnakNowejLinii)
{
    std::ostringstream strumien;
    strumien << "a" << koniecLinii << koniecLinii;
    EXPECT_EQ(strumien.str(), "a\n\n");
}

// Cały przebieg: odpowiedzi jednego wydarzenia, a za nimi tekst dla
// następnego czytelnika tego samego pliku.
constexpr std::string_view odpowiedzi = "Spotkanie\n5\n3\n2025\n9\n7\nn\nt\n\n";
constexpr std::string_view dalszyTekst = "dla następnego\n";

// std::cerr do tekstu i std::cin bez wypychania std::cout, jak w main.
class CalyPrzebieg : public ZeSkryptem {
protected:
    void SetUp() override
    {
        staryCerr = std::cerr.rdbuf(bledy.rdbuf());
        staryTie = std::cin.tie(nullptr);
        odczyty = {bajty(std::string(odpowiedzi) + std::string(dalszyTekst))};
    }
    void TearDown() override
    {
        std::cin.tie(staryTie);
        std::cerr.rdbuf(staryCerr);
    }

    std::ostringstream bledy;

private:
    std::streambuf* staryCerr = nullptr;
    std::ostream* staryTie = nullptr;
};

// Koniec przebiegu: odczyty (zamykający ENTER w tym samym bloku co reszta
// odpowiedzi albo osobno, jak z terminala), błędy close i lseek, wynik,
// komunikat i wywołania; każde "pisz …" w dzienniku skrócone do "pisz".
// Wyjście zamyka się dopiero po zamykającym klawiszu, a reszta wejścia wraca
// do pliku dopiero po udanym zamknięciu, przed komunikatami.
struct KoniecPrzebiegu {
    const char* nazwa;
    bool enterOsobno;
    int bladZamkniecia;
    int bladPrzesuniecia;
    int wynik;
    std::string bledy;
    std::vector<std::string> dziennik;
};

class CalyPrzebiegKoniec : public CalyPrzebieg,
                           public ::testing::WithParamInterface<KoniecPrzebiegu> {};

TEST_P(CalyPrzebiegKoniec, ZamykaPoEnterIOddajeResztePoZamknieciu)
{
    // Wyjście udanego przebiegu: błąd zamknięcia lub cofania niczego w nim nie zmienia.
    ASSERT_EQ(przebieg(*this), 0);
    const std::string calosc = zapisane;
    dziennik.clear();
    zapisane.clear();
    if (GetParam().enterOsobno) {
        const std::size_t bezEnter = odpowiedzi.size() - 1;
        odczyty = {bajty(std::string(odpowiedzi.substr(0, bezEnter))),
                   bajty(std::string(odpowiedzi.substr(bezEnter)) + std::string(dalszyTekst))};
    } else {
        odczyty = {bajty(std::string(odpowiedzi) + std::string(dalszyTekst))};
    }
    bladZamkniecia = GetParam().bladZamkniecia;
    bladPrzesuniecia = GetParam().bladPrzesuniecia;

    EXPECT_EQ(przebieg(*this), GetParam().wynik);
    EXPECT_EQ(bledy.str(), GetParam().bledy);
    EXPECT_EQ(zapisane, calosc);
    EXPECT_TRUE(odczyty.empty());
    for (std::string& wywolanie : dziennik) {
        if (wywolanie.starts_with("pisz ")) {
            wywolanie = "pisz";
        }
    }
    EXPECT_EQ(dziennik, GetParam().dziennik);
}

// Dalszy tekst ma 16 bajtów: o tyle udany przebieg cofa wejście.
static_assert(dalszyTekst.size() == 16);

INSTANTIATE_TEST_SUITE_P(
    Przypadki, CalyPrzebiegKoniec,
    ::testing::Values(
        KoniecPrzebiegu{
            "udany", false, 0, 0, 0, "", {"pisz", "czytaj", "pisz", "zamknij", "przesun -16"}},
        // Z terminala ENTER przychodzi osobno: wyjście zamyka się dopiero po nim.
        KoniecPrzebiegu{"enterOsobno",
                        true,
                        0,
                        0,
                        0,
                        "",
                        {"pisz", "czytaj", "pisz", "czytaj", "zamknij", "przesun -16"}},
        // Błąd zapisu, który zgłasza dopiero close (NFS, FUSE): przebieg jest
        // nieudany, więc reszty wejścia nie oddaje; na ENTER i tak czeka.
        KoniecPrzebiegu{"bladZamkniecia",
                        true,
                        EIO,
                        0,
                        1,
                        std::string(teksty::bladZapisu) + "Input/output error\n",
                        {"pisz", "czytaj", "pisz", "czytaj", "zamknij"}},
        // Potoku nie da się przesunąć: to nie błąd.
        KoniecPrzebiegu{
            "potok", false, 0, ESPIPE, 0, "", {"pisz", "czytaj", "pisz", "zamknij", "przesun -16"}},
        // Nieudane cofnięcie pliku to błąd odczytu, z komunikatem.
        KoniecPrzebiegu{"nieudanePrzesuniecie",
                        false,
                        0,
                        EINVAL,
                        1,
                        std::string(teksty::bladOdczytu) + "Invalid argument\n",
                        {"pisz", "czytaj", "pisz", "zamknij", "przesun -16"}}),
    nazwaPrzypadku);

} // namespace
