#!/bin/sh
# Strona podręcznika bez żadnego ostrzeżenia groff (-ww), w UTF-8 jak u użytkownika,
# i bez słów dzielonych na końcu linii przy kilku szerokościach terminalu.
# Użycie: podrecznik.sh STRONA
. "$(dirname "$0")/wspolne.sh"
# Przy budowaniu pakietu groff-base jest zawsze (man-db od niego zależy).
command -v groff >/dev/null || brak_pakietu "groff (pakiet groff-base)"
ostrzezenia=$(groff -K utf8 -Tutf8 -man -ww -z "$1" 2>&1) || { printf '%s\n' "$ostrzezenia"; exit 1; }
[ -z "$ostrzezenia" ] || { printf '%s\n' "$ostrzezenia"; exit 1; }
echo "bez ostrzeżeń: $1"

# Angielskie wzorce podziału tną polskie słowa („wyp‐isuje”), a groff różnych
# wydań przywraca dzielenie w innych miejscach makr man: liczy się tylko to, co
# widać. Łącznik po literze na końcu linii to podzielone słowo; groff dzieli
# znakiem U+2010, ale zwykły '-', U+2011 (niełamiący) i miękki U+00AD po
# literze też by tak wyglądały.
# C.UTF-8 jest w każdym Debianie (libc-bin); bez niego [[:alpha:]] nie zna
# polskich liter i sprawdzenie przepuściłoby „wszys‐” po cichu.
export LC_ALL=C.UTF-8
LACZNIKI='-‐‑­'
podzielone() { grep -n "[[:alpha:]][$LACZNIKI]\$"; }
# Znane złe i dobre końce linii: każdy rodzaj łącznika po literze (także
# polskiej) to podział; łącznik po spacji albo po cyfrze nie.
for zly in 'wyp-' 'wyp‐' 'wyp‑' 'wyp­' 'ż‐' 'Ż-'; do
    printf '%s\n' "$zly" | podzielone >/dev/null ||
        blad "sprawdzenie podziałów nie widzi „$zly” (grep w LC_ALL=C.UTF-8 nie zna liter albo łącznika)"
done
for dobry in 'opcja -' 'rok 2024-' 'słowo'; do
    ! printf '%s\n' "$dobry" | podzielone >/dev/null || blad "sprawdzenie podziałów bierze „$dobry” za podział"
done
# Szerokości terminalu: te same w pętli i w komunikacie.
SZEROKOSCI="60 80 100"
blad=0
for szerokosc in $SZEROKOSCI; do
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
    znalezione=$(printf '%s\n' "$tekst" | podzielone)
    if [ -n "$znalezione" ]; then
        echo "słowa podzielone na końcu linii przy ${szerokosc}n:"
        printf '%s\n' "$znalezione"
        blad=1
    fi
done
[ $blad = 0 ] || exit 1
echo "bez dzielenia wyrazów przy szerokościach (n) $SZEROKOSCI: $1"
