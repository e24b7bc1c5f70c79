#!/bin/sh
# Uruchamia program na wejściu przypadku i porównuje całe standardowe wyjście
# bajt po bajcie z oczekiwanym; przy różnicy pokazuje pierwszy różny bajt
# z otoczeniem z obu stron i czytelny diff (bajt ESC jako \033, koniec linii
# w otoczeniu jako \n). Wynik programu musi wynosić 0.
# Użycie: porownaj.sh PROGRAM PRZYPADEK.in PRZYPADEK.out [POLECENIE_OPAKOWUJĄCE...]
set -u
program=$1 wejscie=$2 oczekiwane=$3
shift 3
otrzymane=$(mktemp) || exit 2
trap 'rm -f "$otrzymane"' EXIT

"$@" "$program" <"$wejscie" >"$otrzymane"
wynik=$?

blad=0
if [ "$wynik" -ne 0 ]; then
    echo "wynik programu: $wynik, oczekiwano 0"
    blad=1
fi
if ! cmp -s "$oczekiwane" "$otrzymane"; then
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
    blad=1
fi
exit "$blad"
