#include "strumienie.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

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

// Podstawia read, write i poll skryptem odpowiedzi i zapisuje, co i w jakiej
// kolejności bufory z nimi robią.
class ZeSkryptem : public ::testing::Test {
protected:
    void SetUp() override
    {
        biezacy = this;
        stare = wywolaniaSystemowe;
        wywolaniaSystemowe = {czytaj, pisz, czekaj};
    }
    void TearDown() override
    {
        wywolaniaSystemowe = stare;
        biezacy = nullptr;
    }

    std::deque<Odpowiedz> odczyty;
    std::deque<Odpowiedz> zapisy; // gdy pusto: zapis przyjmuje wszystko
    std::vector<std::string> dziennik;
    std::string zapisane;
    bool rozlaczony = false; // poll zgłasza rozłączenie zamiast gotowości

    // Jak w programie: bufor wejścia wypycha to wyjście przed każdym odczytem.
    BuforWyjscia buforWyjscia{1};
    std::ostream wyjscie{&buforWyjscia};
    BuforWejscia buforWejscia{0, wyjscie};
    std::istream wejscie{&buforWejscia};

private:
    static ssize_t czytaj(int /*fd*/, void* bufor, std::size_t ile)
    {
        ZeSkryptem& t = *biezacy;
        t.dziennik.emplace_back("czytaj");
        if (t.odczyty.empty()) {
            ADD_FAILURE() << "odczyt spoza skryptu";
            return 0;
        }
        const Odpowiedz o = t.odczyty.front();
        t.odczyty.pop_front();
        if (o.blad != 0) {
            errno = o.blad;
            return -1;
        }
        EXPECT_LE(o.bajty.size(), ile);
        std::memcpy(bufor, o.bajty.data(), o.bajty.size());
        return static_cast<ssize_t>(o.bajty.size());
    }
    static ssize_t pisz(int /*fd*/, const void* dane, std::size_t ile)
    {
        ZeSkryptem& t = *biezacy;
        std::size_t przyjete = ile;
        if (!t.zapisy.empty()) {
            const Odpowiedz o = t.zapisy.front();
            t.zapisy.pop_front();
            if (o.blad != 0) {
                t.dziennik.emplace_back("pisz: błąd");
                errno = o.blad;
                return -1;
            }
            przyjete = std::min(ile, o.przyjete);
        }
        const std::string kawalek(static_cast<const char*>(dane), przyjete);
        t.dziennik.push_back("pisz " + kawalek);
        t.zapisane += kawalek;
        return static_cast<ssize_t>(przyjete);
    }
    static int czekaj(pollfd* deskryptory, nfds_t /*ile*/, int /*limit*/)
    {
        biezacy->dziennik.emplace_back(deskryptory->events == POLLIN ? "czekaj na odczyt"
                                                                     : "czekaj na zapis");
        deskryptory->revents = biezacy->rozlaczony ? POLLHUP : deskryptory->events;
        return 1;
    }

    static ZeSkryptem* biezacy;
    WywolaniaSystemowe stare{};
};

ZeSkryptem* ZeSkryptem::biezacy = nullptr;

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

TEST_F(BuforWejsciaTest, PrzerwanyOdczytPowtarzaANieblokujacyCzeka)
{
    odczyty = {blad(EINTR), blad(EAGAIN), bajty("12\n"), blad(EWOULDBLOCK), bajty("3"), bajty("")};

    std::string linia;
    std::getline(wejscie, linia);
    EXPECT_EQ(linia, "12");
    std::getline(wejscie, linia);
    EXPECT_EQ(linia, "3");
    EXPECT_EQ(dziennik,
              (std::vector<std::string>{"czytaj", "czytaj", "czekaj na odczyt", "czytaj", "czytaj",
                                        "czekaj na odczyt", "czytaj", "czytaj"}));
}

struct KoniecWejscia {
    const char* nazwa;
    Odpowiedz ostatni;
    int bladOdczytu;
};

// Czytelne nazwy przypadków w wynikach testów zamiast bajtów struktury.
void PrintTo(const KoniecWejscia& przypadek, std::ostream* strumien)
{
    *strumien << przypadek.nazwa;
}

class KoniecJestTrwaly : public ZeSkryptem, public ::testing::WithParamInterface<KoniecWejscia> {};

// Po końcu wejścia i po błędzie odczytu program już nie pyta systemu: na
// terminalu kolejne Ctrl-D nie może wskrzesić wcześniejszej odpowiedzi.
TEST_P(KoniecJestTrwaly, PotemNicNieCzyta)
{
    odczyty = {bajty("ab"), GetParam().ostatni};

    std::string linia;
    std::getline(wejscie, linia);
    EXPECT_EQ(linia, "ab");
    EXPECT_TRUE(wejscie.eof());
    wejscie.clear();
    EXPECT_EQ(wejscie.get(), std::istream::traits_type::eof());
    EXPECT_EQ(buforWejscia.blad(), GetParam().bladOdczytu);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"czytaj", "czytaj"}));
}

INSTANTIATE_TEST_SUITE_P(Konce, KoniecJestTrwaly,
                         ::testing::Values(KoniecWejscia{"zwyklyKoniec", bajty(""), 0},
                                           KoniecWejscia{"bladIO", blad(EIO), EIO},
                                           KoniecWejscia{"katalog", blad(EISDIR), EISDIR}),
                         [](const auto& przypadek) { return std::string(przypadek.param.nazwa); });

TEST_F(BuforWejsciaTest, NieCzytaGdyWyjsciaNieDaSieZapisac)
{
    zapisy = {blad(ENOSPC)};

    wyjscie << "Pytanie: ";
    EXPECT_EQ(wejscie.get(), std::istream::traits_type::eof());
    EXPECT_EQ(buforWyjscia.blad(), ENOSPC);
    EXPECT_EQ(buforWejscia.blad(), 0);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz: błąd"}));
}

TEST_F(BuforWejsciaTest, RozlaczenieWCzasieCzekaniaToKoniecAlboBlad)
{
    // Potok zamknięty w czasie czekania: następny odczyt daje zwykły koniec.
    rozlaczony = true;
    odczyty = {blad(EAGAIN), bajty("")};
    EXPECT_EQ(wejscie.get(), std::istream::traits_type::eof());
    EXPECT_EQ(buforWejscia.blad(), 0);

    // Deskryptor, który po rozłączeniu wciąż daje EAGAIN: błąd, a nie pętla bez końca.
    BuforWejscia drugi(0, wyjscie);
    std::istream drugieWejscie(&drugi);
    odczyty = {blad(EAGAIN), blad(EAGAIN)};
    EXPECT_EQ(drugieWejscie.get(), std::istream::traits_type::eof());
    EXPECT_EQ(drugi.blad(), EIO);
    EXPECT_TRUE(odczyty.empty());
}

using BuforWyjsciaTest = ZeSkryptem;

TEST_F(BuforWyjsciaTest, RozlaczenieZamiastGotowosciToBlad)
{
    // Terminal bez drugiej strony: poll zgłasza rozłączenie, a write wciąż EAGAIN.
    rozlaczony = true;
    zapisy = {blad(EAGAIN), blad(EAGAIN)};
    wyjscie << "abc" << std::flush;
    EXPECT_TRUE(wyjscie.bad());
    EXPECT_EQ(buforWyjscia.blad(), EIO);
    EXPECT_EQ(dziennik, (std::vector<std::string>{"pisz: błąd", "czekaj na zapis", "pisz: błąd"}));
}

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

void PrintTo(const BladZapisu& przypadek, std::ostream* strumien)
{
    *strumien << przypadek.nazwa;
}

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
                         [](const auto& przypadek) { return std::string(przypadek.param.nazwa); });

} // namespace
