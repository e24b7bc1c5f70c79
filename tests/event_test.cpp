/*
 * Tests for Event and for the field texts in teksty.h. The ZPodmienionymWeWy fixture points
 * std::cin and std::cout at in-memory streams, so a test can feed answers to wprowadzWydarzenie
 * and compare what pokazWydarzenie writes. That comparison uses blok, which builds the expected
 * block from the same colour constants the program writes. A separate suite pins down which
 * strings czyToJestLiczba accepts. Another checks that every number in a field's two error
 * messages is one of that field's range bounds.
 */
#include "event.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// Podmienia std::cin i std::cout na strumienie w pamięci na czas jednego testu.
class ZPodmienionymWeWy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // rdbuf returns the buffer it replaces; it is kept so TearDown can put it back. The stream
        // members are built before SetUp and destroyed after TearDown, so std::cin and std::cout
        // never point at a freed buffer.
        staryCin = std::cin.rdbuf(wejscie.rdbuf());
        staryCout = std::cout.rdbuf(wyjscie.rdbuf());
    }
    void TearDown() override
    {
        std::cin.rdbuf(staryCin);
        std::cout.rdbuf(staryCout);
        // std::cin is global, so a failbit or eofbit left by one test
        // (OdrzuconePoleZostawiaWartosc expects fail) would otherwise carry into the next test.
        std::cin.clear();
        std::cout.clear();
    }
    // str replaces the whole input and restarts reading from its first byte, but it leaves the
    // stream state flags as they are.
    void podaj(const std::string& tekst) { wejscie.str(tekst); }
    std::string wypisane() const { return wyjscie.str(); }
    // Drops the prompts written while reading, so the comparison covers only what pokazWydarzenie
    // writes.
    void wyczyscWyjscie() { wyjscie.str(""); }

private:
    std::istringstream wejscie;
    std::ostringstream wyjscie;
    std::streambuf* staryCin = nullptr;
    std::streambuf* staryCout = nullptr;
};

// Expected output for one event: newline, colour, newline, then name, date and time each on its
// own line, with the colour reset right after the time. For example, blok("a", "1.1.2026", "0:5")
// yields "\n" + kolorWydarzenia + "\na\n1.1.2026\n0:5" + bezKoloru + "\n".
std::string blok(const std::string& nazwa, const std::string& data, const std::string& czas)
{
    return "\n" + std::string(teksty::kolorWydarzenia) + "\n" + nazwa + "\n" + data + "\n" + czas +
           std::string(teksty::bezKoloru) + "\n";
}

// Jedno wydarzenie i cały jego blok na wyjściu.
struct Blok {
    // Becomes the suffix of the GoogleTest name, so it may hold only letters, digits and
    // underscores.
    const char* nazwa;
    Event wydarzenie;
    std::string oczekiwane;
};

class PokazWydarzenie : public ZPodmienionymWeWy, public ::testing::WithParamInterface<Blok> {};

TEST_P(PokazWydarzenie, PiszeZoltyBlokTrzechLiniiTekstu)
{
    GetParam().wydarzenie.pokazWydarzenie();
    EXPECT_EQ(wypisane(), GetParam().oczekiwane);
}

// The last case's name is built with an explicit length of 10, so the NUL inside it is kept rather
// than ending the string; the expected block must contain every byte unchanged. The second case
// expects "0:5" and "1.1.2026", with no zero padding.
INSTANTIATE_TEST_SUITE_P(
    Bloki, PokazWydarzenie,
    ::testing::Values(
        Blok{"spotkanie", Event("Spotkanie", 5, 3, 2025, 9, 7),
             blok("Spotkanie", "5.3.2025", "9:7")},
        Blok{"liczbyBezZerWiodacych", Event("a", 1, 1, 2026, 0, 5), blok("a", "1.1.2026", "0:5")},
        Blok{"pustaNazwaDajePustaLinie", Event("", 30, 11, 2149, 23, 58),
             blok("", "30.11.2149", "23:58")},
        Blok{"nazwaBajtPoBajcie", Event(std::string("z\0\xff\x1b[2J\r  ", 10), 1, 2, 2030, 3, 4),
             blok(std::string("z\0\xff\x1b[2J\r  ", 10), "1.2.2030", "3:4")}),
    [](const ::testing::TestParamInfo<Blok>& przypadek) { return przypadek.param.nazwa; });

using PokazWydarzenieBezZakresow = ZPodmienionymWeWy;

TEST_F(PokazWydarzenieBezZakresow, KonstruktorNieSprawdzaZakresow)
{
    Event("Brak wydarzenia", 1, 1, 1970, 0, 0).pokazWydarzenie();
    // -2147483647 - 1 is used because the literal 2147483648 does not fit in int. The test expects
    // the smallest int32 to print as "-2147483648" and 1000 as minutes, with no clamping.
    Event("x", -1, 99, 2147483647, -2147483647 - 1, 1000).pokazWydarzenie();
    EXPECT_EQ(wypisane(), blok("Brak wydarzenia", "1.1.1970", "0:0") +
                              blok("x", "-1.99.2147483647", "-2147483648:1000"));
}

using WprowadzWydarzenie = ZPodmienionymWeWy;

TEST_F(WprowadzWydarzenie, KopiaNieZmieniaSiePoPonownymWypelnieniu)
{
    // The second name is longer than the first. The copy taken between the two reads must keep
    // "Pierwsze", so it cannot share storage with the object that is refilled.
    Event wydarzenie("Brak wydarzenia", 1, 1, 1970, 0, 0);
    podaj(
        "Pierwsze\n1\n2\n2031\n4\n5\nDrugie dłuższe niż bufor krótkiego tekstu\n6\n7\n2032\n8\n9\n");
    wydarzenie.wprowadzWydarzenie();
    const Event kopia = wydarzenie;
    wydarzenie.wprowadzWydarzenie();
    wyczyscWyjscie();
    kopia.pokazWydarzenie();
    wydarzenie.pokazWydarzenie();
    EXPECT_EQ(wypisane(), blok("Pierwsze", "1.2.2031", "4:5") +
                              blok("Drugie dłuższe niż bufor krótkiego tekstu", "6.7.2032", "8:9"));
}

TEST_F(WprowadzWydarzenie, OdrzuconePoleZostawiaWartosc)
{
    // Wejście kończy się na roku: miesiąc już nowy, rok i dalsze jeszcze z konstruktora.
    // Odrzucona odpowiedź to nie liczba albo liczba tuż za zakresem.
    // Granica z src/teksty.h: po zmianie zakresu test sprawdza nową.
    const std::string zaZakresem = std::to_string(teksty::poleRok.najwiecej + 1);
    // Both rejections of the year, "abc" and 2151 (upper bound plus one), must leave the year,
    // hour and minute from the constructor. Only the name, day and month are new, so the expected
    // block is "3.4.2040" with "13:14".
    for (const std::string& rok : {std::string("abc"), zaZakresem}) {
        SCOPED_TRACE(rok);
        Event wydarzenie("Stare", 11, 12, 2040, 13, 14);
        // The previous iteration leaves failbit set; without clear, every read in this pass would
        // fail at once.
        std::cin.clear();
        podaj("Nowe\n3\n4\n" + rok + "\n");
        wydarzenie.wprowadzWydarzenie();
        EXPECT_TRUE(std::cin.fail());
        wyczyscWyjscie();
        wydarzenie.pokazWydarzenie();
        EXPECT_EQ(wypisane(), blok("Nowe", "3.4.2040", "13:14"));
    }
}

TEST_F(WprowadzWydarzenie, OstatniaLiniaBezZnakuNowejLinii)
{
    Event wydarzenie("Stare", 1, 1, 1970, 0, 0);
    // The input has no final newline. getline still extracts "7" and sets only eofbit, so fail()
    // stays false.
    podaj("Nowe\n3\n4\n2025\n6\n7");
    wydarzenie.wprowadzWydarzenie();
    EXPECT_FALSE(std::cin.fail());
    wyczyscWyjscie();
    wydarzenie.pokazWydarzenie();
    EXPECT_EQ(wypisane(), blok("Nowe", "3.4.2025", "6:7"));
}

struct PrzypadekTekstu {
    const char* nazwa;
    std::string tekst;
    // The result czyToJestLiczba is expected to return for tekst.
    bool liczba;
};

// Ten przypadek opisuje sam tekst (bajty spoza ASCII jako \xNN), nie nazwa:
// zwykła funkcja wygrywa z szablonem wyżej.
void PrintTo(const PrzypadekTekstu& przypadek, std::ostream* wyjscie)
{
    *wyjscie << '"';
    for (const char znak : przypadek.tekst) {
        const auto bajt = static_cast<unsigned char>(znak);
        // Printable ASCII goes out as is, except '"' and '\\'. Every other byte becomes \xNN from
        // its two nibbles: a tab becomes \x09, and the UTF-8 full-width digit becomes three such
        // escapes.
        if (bajt >= 0x20 && bajt < 0x7f && znak != '"' && znak != '\\') {
            *wyjscie << znak;
        } else {
            static constexpr const char* cyfry = "0123456789abcdef";
            *wyjscie << "\\x" << cyfry[bajt >> 4U] << cyfry[bajt & 0xfU];
        }
    }
    *wyjscie << (przypadek.liczba ? "\" to liczba" : "\" to nie liczba");
}

class CzyToJestLiczba : public ::testing::TestWithParam<PrzypadekTekstu> {};

TEST_P(CzyToJestLiczba, TylkoCyfryAscii)
{
    EXPECT_EQ(Event::czyToJestLiczba(GetParam().tekst), GetParam().liczba);
}

// The empty string and a digit run far beyond int32 are both expected to count as numbers. '/' and
// ':' are the ASCII neighbours of '0' and '9', so they test both ends of the digit range.
INSTANTIATE_TEST_SUITE_P(
    Teksty, CzyToJestLiczba,
    ::testing::Values(
        PrzypadekTekstu{"pusty", "", true}, PrzypadekTekstu{"zero", "0", true},
        PrzypadekTekstu{"wszystkieCyfry", "0123456789", true},
        PrzypadekTekstu{"zeraWiodace", "007", true},
        PrzypadekTekstu{"ponadInt32", "99999999999999999999999999", true},
        PrzypadekTekstu{"cyfryILitery", "12abc", false}, PrzypadekTekstu{"minus", "-5", false},
        PrzypadekTekstu{"plus", "+5", false}, PrzypadekTekstu{"kropka", "5.0", false},
        PrzypadekTekstu{"przecinek", "5,0", false}, PrzypadekTekstu{"spacjaPrzed", " 5", false},
        PrzypadekTekstu{"spacjaPo", "5 ", false}, PrzypadekTekstu{"tabulator", "5\t", false},
        PrzypadekTekstu{"powrotKaretki", "5\r", false}, PrzypadekTekstu{"slowo", "pięć", false},
        PrzypadekTekstu{"cyfraPelnejSzerokosci", "５", false},
        PrzypadekTekstu{"ukosnikTuzPrzedZerem", "/", false},
        PrzypadekTekstu{"dwukropekTuzPoDziewiatce", ":", false},
        PrzypadekTekstu{"nulMiedzyCyframi",
                        std::string("1\0"
                                    "2",
                                    3),
                        false}),
    [](const ::testing::TestParamInfo<PrzypadekTekstu>& przypadek) {
        return przypadek.param.nazwa;
    });

// Liczby w tekście poza sekwencjami kolorów (ESC [ ... m).
std::vector<std::int64_t> liczbyPozaKolorami(std::string_view tekst)
{
    std::vector<std::int64_t> liczby;
    // True from an ESC byte up to and including the following 'm'; digits in that span are colour
    // codes, not numbers.
    bool wKolorze = false;
    bool wLiczbie = false;
    for (const char znak : tekst) {
        if (wKolorze) {
            // The 'm' that ends the sequence is skipped too. wLiczbie is not updated here; it was
            // already made false by the ESC that opened the sequence.
            wKolorze = znak != 'm';
            continue;
        }
        if (znak == '\033') {
            wKolorze = true;
        } else if (znak >= '0' && znak <= '9') {
            if (!wLiczbie) {
                liczby.push_back(0);
            }
            // Appends a digit to the number in progress. Tracing "od 31!": '3' pushes 0 and then
            // sets it to 3, '1' turns 3 into 31, and '!' ends the number.
            liczby.back() = liczby.back() * 10 + (znak - '0');
        }
        // A number continues only if this byte was a digit; any other byte, ESC included, makes
        // the next digit start a new entry.
        wLiczbie = !wKolorze && znak >= '0' && znak <= '9';
    }
    return liczby;
}

struct PrzypadekPola {
    const char* nazwa;
    teksty::PoleLiczbowe pole;
};

class KomunikatyPola : public ::testing::TestWithParam<PrzypadekPola> {};

// Zakres zmieniony bez komunikatów nie przejdzie: oba komunikaty pola podają
// jego górną granicę, a każda liczba w nich to jedna z jego granic.
TEST_P(KomunikatyPola, PodajaGraniceZakresu)
{
    const teksty::PoleLiczbowe& pole = GetParam().pole;
    for (const std::string_view komunikat : {pole.toNieLiczba, pole.pozaZakresem}) {
        SCOPED_TRACE(komunikat);
        const std::vector<std::int64_t> liczby = liczbyPozaKolorami(komunikat);
        EXPECT_TRUE(std::find(liczby.begin(), liczby.end(), pole.najwiecej) != liczby.end())
            << "brak górnej granicy " << pole.najwiecej;
        for (const std::int64_t liczba : liczby) {
            EXPECT_TRUE(liczba == pole.najmniej || liczba == pole.najwiecej)
                << liczba << " to nie granica zakresu " << pole.najmniej << ".." << pole.najwiecej;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pola, KomunikatyPola,
                         ::testing::Values(PrzypadekPola{"dzien", teksty::poleDzien},
                                           PrzypadekPola{"miesiac", teksty::poleMiesiac},
                                           PrzypadekPola{"rok", teksty::poleRok},
                                           PrzypadekPola{"godzina", teksty::poleGodzina},
                                           PrzypadekPola{"minuta", teksty::poleMinuta}),
                         [](const ::testing::TestParamInfo<PrzypadekPola>& przypadek) {
                             return przypadek.param.nazwa;
                         });

} // namespace
