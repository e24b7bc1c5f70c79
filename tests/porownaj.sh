#!/bin/sh
# Uruchamia program na wejściu przypadku i porównuje całe standardowe wyjście
# bajt po bajcie z oczekiwanym; przy różnicy pokazuje czytelny diff
# (bajt ESC jako \033). Wynik programu musi wynosić 0.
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
    cmp "$oczekiwane" "$otrzymane"
    pokaz() { sed 's/\x1b/\\033/g' "$1"; }
    oczek=$(mktemp) otrz=$(mktemp)
    pokaz "$oczekiwane" >"$oczek"
    pokaz "$otrzymane" >"$otrz"
    diff -u --label oczekiwane --label otrzymane "$oczek" "$otrz"
    rm -f "$oczek" "$otrz"
    blad=1
fi
exit "$blad"
