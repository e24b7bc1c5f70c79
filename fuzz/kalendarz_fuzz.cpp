// Cel libFuzzera: cały przebieg na dowolnych bajtach jako standardowym wejściu.
// Poza brakiem awarii sprawdza, że przebieg się kończy wynikiem 0, że wyjście
// zaczyna się tytułem, a kończy zamykającym pytaniem, i że rośnie najwyżej
// liniowo z wejściem: jedna linia wejścia daje co najwyżej jedno pytanie,
// jeden komunikat i jeden blok listy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

int kalendarzMain();

namespace {

constexpr std::string_view tytul =
    "\n\033[1;36;40m===== KALENDARZ: WYDARZENIA =====\033[0m\n\nWPROWADZANIE DANYCH...\n";
constexpr std::string_view zamkniecie = "\n\033[1;30;40mNaciśnij ENTER, aby zakończyć...\033[0m\n";
// Najdłuższy ciąg wyjścia na jeden bajt wejścia (pusta odpowiedź przy roku:
// komunikat, pusta linia, pytanie) mieści się w 128 bajtach.
constexpr std::size_t bajtowNaBajtWejscia = 128;
constexpr std::size_t stalyNarzut = 512;

void wymagaj(bool warunek, const char* co)
{
    if (!warunek) {
        std::cerr << "kalendarz_fuzz: " << co << std::endl;
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // Przed pierwszą podmianą buforów: późniejsze wywołanie w kalendarzMain
    // nie może już ich zastąpić własnymi.
    std::ios::sync_with_stdio(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar)
{
    std::istringstream wejscie(std::string(reinterpret_cast<const char*>(dane), rozmiar));
    std::ostringstream wyjscie;
    std::streambuf* const staryCin = std::cin.rdbuf(wejscie.rdbuf());
    std::streambuf* const staryCout = std::cout.rdbuf(wyjscie.rdbuf());
    std::cin.clear();
    std::cout.clear();

    const int wynik = kalendarzMain();

    std::cin.rdbuf(staryCin);
    std::cout.rdbuf(staryCout);
    const std::string tekst = wyjscie.str();
    wymagaj(wynik == 0, "wynik różny od 0");
    wymagaj(tekst.starts_with(tytul), "wyjście nie zaczyna się tytułem");
    wymagaj(tekst.ends_with(zamkniecie), "wyjście nie kończy się zamykającym pytaniem");
    wymagaj(tekst.size() <= bajtowNaBajtWejscia * rozmiar + stalyNarzut,
            "wyjście rośnie szybciej niż wejście");
    return 0;
}
