#!/bin/sh
# Strona podręcznika bez żadnego ostrzeżenia groff (-ww), w UTF-8 jak u użytkownika,
# i bez słów dzielonych na końcu linii przy kilku szerokościach terminalu.
# Użycie: podrecznik.sh STRONA
if ! command -v groff >/dev/null; then
    # Przy budowaniu pakietu groff-base jest zawsze (man-db od niego zależy).
    [ -z "${KALENDARZ_WSZYSTKO_ZAINSTALOWANE:-}" ] || { echo "BŁĄD: brak groff (pakiet groff-base)"; exit 1; }
    echo "pominięte: brak groff (pakiet groff-base)"
    exit 77
fi
ostrzezenia=$(groff -K utf8 -Tutf8 -man -ww -z "$1" 2>&1) || { printf '%s\n' "$ostrzezenia"; exit 1; }
[ -z "$ostrzezenia" ] || { printf '%s\n' "$ostrzezenia"; exit 1; }
echo "bez ostrzeżeń: $1"

# Angielskie wzorce podziału tną polskie słowa („wyp‐isuje”), a groff różnych
# wydań przywraca dzielenie w innych miejscach makr man: liczy się tylko to, co
# widać. Łącznik po literze na końcu linii to podzielone słowo; groff dzieli
# znakiem U+2010, ale zwykły '-' po literze też by tak wyglądał.
# C.UTF-8 jest w każdym Debianie (libc-bin); bez niego [[:alpha:]] nie zna
# polskich liter i sprawdzenie przepuściłoby „wszys‐” po cichu.
export LC_ALL=C.UTF-8
printf 'ż‐\n' | grep -q '^[[:alpha:]][-‐]$' ||
    { echo "grep w LC_ALL=C.UTF-8 nie uznaje „ż” za literę: nie da się sprawdzić dzielenia"; exit 1; }
blad=0
for szerokosc in 60 80 100; do
    # Tak jak man: -rLL i -rLT z szerokości terminalu; -P-cbou daje czysty
    # tekst bez pogrubień. Ostrzeżenia przy wąskich liniach (długie polecenia
    # w przykładach) sprawdza wyżej -ww przy szerokości domyślnej.
    tekst=$(groff -K utf8 -Tutf8 -man -rLL=${szerokosc}n -rLT=${szerokosc}n -P-cbou "$1" 2>/dev/null) ||
        { echo "groff przy ${szerokosc}n: błąd"; exit 1; }
    # Pusty wynik nie ma podziałów, ale niczego nie dowodzi.
    case $tekst in
    *NAZWA*) ;;
    *) echo "groff przy ${szerokosc}n nie wypisał strony (brak „NAZWA”)"; exit 1 ;;
    esac
    podzielone=$(printf '%s\n' "$tekst" | grep -n '[[:alpha:]][-‐]$')
    if [ -n "$podzielone" ]; then
        echo "słowa podzielone na końcu linii przy ${szerokosc}n:"
        printf '%s\n' "$podzielone"
        blad=1
    fi
done
[ $blad = 0 ] || exit 1
echo "bez dzielenia wyrazów przy 60n, 80n i 100n: $1"
