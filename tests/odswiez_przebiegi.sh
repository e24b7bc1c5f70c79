#!/bin/sh
# Zapisuje na nowo oczekiwane wyjścia przebiegów z wyjścia programu, po zmianie
# jego tekstów; różnicę pokazuje potem git diff. Plik, którego treść się nie
# zmienia, zostaje nietknięty. Przebieg z wynikiem innym niż 0 przerywa całość.
# Użycie: odswiez_przebiegi.sh PROGRAM KATALOG_PRZEBIEGÓW
set -eu
# Testy sprawdzają, że ani konfiguracja, ani budowanie, ani test tego nie
# uruchamiają: przy tej zmiennej nic się nie zmienia, a uruchomienie zostaje
# zgłoszone we wskazanym pliku.
if [ -n "${KALENDARZ_ODSWIEZANIE_ZAKAZANE:-}" ]; then
    echo "odswiez_przebiegi.sh $*" >>"$KALENDARZ_ODSWIEZANIE_ZAKAZANE"
    echo "odswiez_przebiegi.sh: uruchomione w konfiguracji, budowaniu albo teście; nic nie zmienione" >&2
    exit 1
fi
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
