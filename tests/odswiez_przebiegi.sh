#!/bin/sh
# Zapisuje na nowo oczekiwane wyjścia przebiegów z wyjścia programu, po zmianie
# jego tekstów; różnicę pokazuje potem git diff. Plik, którego treść się nie
# zmienia, zostaje nietknięty. Przebieg z wynikiem innym niż 0 przerywa całość.
# Użycie: odswiez_przebiegi.sh PROGRAM KATALOG_PRZEBIEGÓW
set -eu
program=$1 katalog=$2
nowe=$(mktemp) || exit 2
trap 'rm -f "$nowe"' EXIT
zmienione=0
for wejscie in "$katalog"/*.in; do
    oczekiwane=${wejscie%.in}.out
    wynik=0
    "$program" <"$wejscie" >"$nowe" || wynik=$?
    if [ "$wynik" -ne 0 ]; then
        echo "$wejscie: wynik programu $wynik, oczekiwane wyjście zostaje bez zmian" >&2
        exit 1
    fi
    if ! cmp -s "$nowe" "$oczekiwane"; then
        cp "$nowe" "$oczekiwane"
        echo "zmienione: $oczekiwane"
        zmienione=$((zmienione + 1))
    fi
done
echo "przebiegi: zmienionych plików $zmienione"
