#!/bin/sh
# Uruchamia program na wejściu przypadku i porównuje całe standardowe wyjście
# bajt po bajcie z oczekiwanym; przy różnicy pokazuje pierwszy różny bajt
# z otoczeniem z obu stron i czytelny diff (bajt ESC jako \033, koniec linii
# w otoczeniu jako \n). Wynik programu musi wynosić 0. Przy błędzie pierwsza
# linia to cel przypadku z tabeli cele obok PRZYPADEK.in. Przypadek granic pola
# (kolumna GRANICE w tej tabeli) musi na wyjściu programu dotykać granic
# z src/teksty.h: po zmianie zakresu zwykły przebieg nie udaje przypadku granic.
# Granice sprawdza Python: KALENDARZ_PYTHON (ctest podaje ten z CMake, wtedy
# sprawdzenie jest obowiązkowe), inaczej python3 z PATH; bez niego (autopkgtest
# przebiegi zależy tylko od programu) porównuje same bajty i to mówi.
# Użycie: porownaj.sh PROGRAM PRZYPADEK.in PRZYPADEK.out [POLECENIE_OPAKOWUJĄCE...]
set -u
program=$1 wejscie=$2 oczekiwane=$3
shift 3
testy=$(dirname "$0")
nazwa=$(basename "$wejscie" .in)
spis=$(dirname "$wejscie")/cele
otrzymane=$(mktemp) || exit 2
trap 'rm -f "$otrzymane"' EXIT

wpis=$(awk -v n="$nazwa" '$1 == n { print; exit }' "$spis" 2>/dev/null)
granice=$(printf '%s\n' "$wpis" | awk '{ print $2 }')
cel=$(printf '%s\n' "$wpis" | sed 's/^[^ ]*  *[^ ]*  *//')

blad=0
# Cel raz, przed pierwszym błędem: z niego wiadomo, co przypadek pilnuje.
niepowodzenie() {
    if [ "$blad" -eq 0 ]; then
        echo "przebieg $nazwa: ${cel:-(brak celu w $spis)}"
    fi
    blad=1
}
if [ -z "$wpis" ]; then
    niepowodzenie
fi

"$@" "$program" <"$wejscie" >"$otrzymane"
wynik=$?

if [ "$wynik" -ne 0 ]; then
    niepowodzenie
    echo "wynik programu: $wynik, oczekiwano 0"
fi
if [ -n "$granice" ] && [ "$granice" != "-" ]; then
    python=${KALENDARZ_PYTHON:-}
    if [ -z "$python" ] && command -v python3 >/dev/null 2>&1; then
        python=python3
    fi
    if [ -z "$python" ]; then
        echo "granice $granice nie sprawdzone: brak python3 (pakiet Debiana python3)"
    elif ! opis_granic=$("$python" - "$testy" "$granice" "$wejscie" "$otrzymane" 2>&1 <<'EOF'
import sys

sys.path.insert(0, sys.argv[1])
import teksty  # noqa: E402

granice, wejscie, wyjscie = sys.argv[2:5]
POLA = {pole.nazwa: pole for pole in teksty.POLA}
# Każde pytanie czyta jedną linię wejścia. Za pytaniem o listę są już nazwy
# wydarzeń, w których tekst pytania może stać, więc tam szukanie się kończy.
PYTANIA = [teksty.PYTANIE_NAZWA, *(pole.pytanie for pole in teksty.POLA), teksty.DALEJ, teksty.POKAZAC]
with open(wejscie, "rb") as plik:
    linie = plik.read().split(b"\n")
with open(wyjscie, "rb") as plik:
    wyj = plik.read()

pytania, pozycja = [], 0
while True:
    znalezione = [(wyj.find(p, pozycja), p) for p in PYTANIA]
    znalezione = [(i, p) for i, p in znalezione if i >= 0]
    if not znalezione:
        break
    i, pytanie = min(znalezione)
    pytania.append((i, pytanie))
    pozycja = i + len(pytanie)
    if pytanie == teksty.POKAZAC:
        break

# Pole -> [(liczba, jak program ją przyjął)]; ostatnie pytanie nie ma po sobie
# następnego, więc o odpowiedzi na nie wyjście nic pewnego nie mówi.
odpowiedzi = {nazwa: [] for nazwa in POLA}
for k in range(min(len(pytania) - 1, len(linie))):
    (poczatek, pytanie), (nastepny, po_nim) = pytania[k], pytania[k + 1]
    pole = next((p for p in teksty.POLA if p.pytanie == pytanie), None)
    if pole is None or not linie[k].isdigit():
        continue
    reakcja = wyj[poczatek + len(pytanie):nastepny]
    if reakcja.startswith(pole.poza_zakresem):
        jak = "odrzucona"
    elif pole.to_nie_liczba in reakcja or po_nim == pytanie:
        jak = "inaczej"
    else:
        jak = "przyjęta"
    odpowiedzi[pole.nazwa].append((int(linie[k]), jak))

bledy = []
for znacznik in granice.split(","):
    nazwa, _, rodzaj = znacznik.partition("+")
    pole = POLA.get(nazwa)
    if pole is None or rodzaj not in ("", "2^32"):
        bledy.append(f"nieznany znacznik granic {znacznik!r}; pola: {', '.join(POLA)}")
        continue
    dane = odpowiedzi[nazwa]
    zakres = f"{pole.najmniej}–{pole.najwiecej} w src/teksty.h"
    brak = []
    if rodzaj == "":
        wymagane = [(pole.najmniej, "przyjęta"), (pole.najwiecej, "przyjęta"),
                    (pole.najwiecej + 1, "odrzucona")]
        # Poniżej zera każda odpowiedź to już nie liczba naturalna (nie_liczby).
        if pole.najmniej > 0:
            wymagane.append((pole.najmniej - 1, "odrzucona"))
        brak = [f"{liczba} {jak}" for liczba, jak in wymagane if (liczba, jak) not in dane]
    else:
        # Liczba, która przycięta do 32 bitów byłaby górną granicą.
        if not any(jak == "odrzucona" and liczba > 2**31 - 1 and liczba % 2**32 == pole.najwiecej
                   for liczba, jak in dane):
            brak.append(f"najwiecej + k·2^32 (np. {pole.najwiecej + 2**32}) odrzucona")
    if brak:
        dostal = ", ".join(f"{liczba} {jak}" for liczba, jak in dane) or "żadnej liczby"
        bledy.append(f"granice pola {nazwa} ({zakres}): brak odpowiedzi {'; '.join(brak)}"
                     f" (odpowiedzi na „{pole.pytanie.decode()}”: {dostal})")
if bledy:
    sys.exit("\n".join(bledy))
EOF
    ); then
        niepowodzenie
        printf '%s\n' "$opis_granic"
        echo "przypadek granic przestał ich dotykać: popraw $wejscie pod nowy zakres, nie tylko wyjście"
    fi
fi
if ! cmp -s "$oczekiwane" "$otrzymane"; then
    niepowodzenie
    # Pierwszy różny bajt (od 1); gdy jeden plik to początek drugiego, cmp -l
    # go nie poda: wtedy to bajt tuż za krótszym.
    roznica=$(cmp -l "$oczekiwane" "$otrzymane" 2>/dev/null | awk 'NR == 1 { print $1; exit }')
    if [ -z "$roznica" ]; then
        a=$(wc -c <"$oczekiwane") b=$(wc -c <"$otrzymane")
        roznica=$((a < b ? a + 1 : b + 1))
    fi
    kontekst=40
    poczatek=$((roznica > kontekst ? roznica - kontekst : 1))
    jedna_linia() { LC_ALL=C tr '\n' '\001' | LC_ALL=C sed 's/\x01/\\n/g; s/\x1b/\\033/g'; }
    okolica() {
        przed=$(tail -c +"$poczatek" "$1" | head -c $((roznica - poczatek)) | jedna_linia)
        po=$(tail -c +"$roznica" "$1" | head -c "$kontekst" | jedna_linia)
        printf '%s%s ▶ %s (%s B)\n' "$2" "$przed" "$po" "$(wc -c <"$1")"
    }
    echo "pierwsza różnica w bajcie $((roznica - 1)) (od 0):"
    okolica "$oczekiwane" " oczekiwane: "
    okolica "$otrzymane" " otrzymane:  "
    pokaz() { sed 's/\x1b/\\033/g' "$1"; }
    oczek=$(mktemp) otrz=$(mktemp)
    pokaz "$oczekiwane" >"$oczek"
    pokaz "$otrzymane" >"$otrz"
    diff -u --label oczekiwane --label otrzymane "$oczek" "$otrz"
    rm -f "$oczek" "$otrz"
fi
exit "$blad"
