#!/bin/sh
# Program na wejściu przypadku, wynik 0 i całe wyjście bajt po bajcie, dla
# autopkgtest przebiegi (debian/tests/przebiegi), który zależy tylko od programu.
# Druga kopia porównania z tests/przebiegi.py, bo ta potrzebuje Pythona; tu bez
# celu i granic, a pierwszy różny bajt podaje sam cmp.
# Użycie: porownaj.sh PROGRAM PRZYPADEK.in PRZYPADEK.out
set -u
program=$1 wejscie=$2 oczekiwane=$3
otrzymane=$(mktemp) || exit 2
trap 'rm -f "$otrzymane"' EXIT
blad=0
"$program" <"$wejscie" >"$otrzymane"
wynik=$?
if [ "$wynik" -ne 0 ]; then
    echo "wynik programu: $wynik, oczekiwano 0"
    blad=1
fi
if ! cmp "$oczekiwane" "$otrzymane"; then
    diff -u --label oczekiwane --label otrzymane "$oczekiwane" "$otrzymane" | sed 's/\x1b/\\033/g'
    blad=1
fi
exit "$blad"
