#!/bin/sh
# Program na wejściu przypadku, wynik 0 i całe wyjście bajt po bajcie, dla
# autopkgtest przebiegi (debian/tests/przebiegi), który zależy tylko od programu.
# Druga kopia porównania z tests/przebiegi.py, bo ta potrzebuje Pythona; tu bez
# celu, granic i otoczenia różnicy, tylko z jej pierwszym bajtem.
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
if ! cmp -s "$oczekiwane" "$otrzymane"; then
    # Pierwszy różny bajt, od 0, jak w przebiegi.py: z cmp -l, którego układ
    # („%d %o %o”, od 1) podaje POSIX, a nie z komunikatu cmp, który zależy od
    # locale. Gdy jeden plik to początek drugiego, cmp -l go nie poda: wtedy to
    # bajt tuż za krótszym.
    od1=$(cmp -l "$oczekiwane" "$otrzymane" 2>/dev/null | awk 'NR == 1 { print $1; exit }')
    if [ -z "$od1" ]; then
        a=$(wc -c <"$oczekiwane") b=$(wc -c <"$otrzymane")
        od1=$(((a < b ? a : b) + 1))
    fi
    echo "$(basename "$wejscie" .in): różnica od bajtu $((od1 - 1)):"
    diff -u --label oczekiwane --label otrzymane "$oczekiwane" "$otrzymane" | sed 's/\x1b/\\033/g'
    blad=1
fi
exit "$blad"
