#!/bin/sh
# Zapisuje na nowo oczekiwane wyjścia przebiegów (tests/przebiegi/*.out)
# i ekran ze zrzutem (doc/zrzut_ekranu.sh) z programu zbudowanego w podanym
# katalogu, po zmianie jego tekstów albo zakresów; różnicę pokazuje potem
# git diff. Uruchamia je tylko człowiek: nie zna go ani CMake, ani ctest.
# Nic nie zmienia, dopóki każdy przebieg nie przejdzie: wynik programu inny
# niż 0 albo przypadek granic, który po zmianie zakresu już ich nie dotyka
# (tests/porownaj.sh), przerywa całość. Pliku, którego treść się nie zmienia,
# nie dotyka.
# Użycie: tests/odswiez_przebiegi.sh KATALOG_BUDOWANIA   (np. build/release)
set -eu
if [ $# -ne 1 ]; then
    echo "użycie: tests/odswiez_przebiegi.sh KATALOG_BUDOWANIA (np. build/release)" >&2
    exit 2
fi
zrodla=$(cd "$(dirname "$0")/.." && pwd)
budowanie=$1
if ! command -v python3 >/dev/null 2>&1; then
    echo "odswiez_przebiegi.sh: granic przypadków nie da się sprawdzić bez python3 (pakiet Debiana python3); nic nie zmienione" >&2
    exit 1
fi
# Program z bieżących źródeł: stary program zapisałby stare wyjścia.
cmake --build "$budowanie" --target kalendarz >/dev/null
program=$(cd "$budowanie" && pwd)/kalendarz
przebiegi=$zrodla/tests/przebiegi

nowe=$(mktemp -d) || exit 2
trap 'rm -rf "$nowe"' EXIT
odmowy=0
for wejscie in "$przebiegi"/*.in; do
    nazwa=$(basename "$wejscie" .in)
    wynik=0
    "$program" <"$wejscie" >"$nowe/$nazwa.out" || wynik=$?
    if [ "$wynik" -ne 0 ]; then
        echo "$wejscie: wynik programu $wynik; nic nie zmienione" >&2
        exit 1
    fi
    # Nowe wyjście musi przejść test przebiegu, z granicami, zanim je zapiszemy;
    # wszystkie odmowy naraz, żeby poprawić każdy przypadek za jednym razem.
    if ! KALENDARZ_PYTHON=python3 sh "$zrodla/tests/porownaj.sh" "$program" "$wejscie" "$nowe/$nazwa.out" >&2; then
        echo "$wejscie: nowe wyjście nie przechodzi testu przebiegu" >&2
        odmowy=$((odmowy + 1))
    fi
done
if [ "$odmowy" -ne 0 ]; then
    echo "odswiez_przebiegi.sh: przebiegów, które nie przechodzą: $odmowy; nic nie zmienione" >&2
    exit 1
fi
# Ekran przed przebiegami: gdy do rysowania brak pakietów, zrzut_ekranu.sh
# staje, zanim cokolwiek zmieni, a przebiegi też jeszcze są stare.
sh "$zrodla/doc/zrzut_ekranu.sh" "$program"

zmienione=0
for wyjscie in "$nowe"/*.out; do
    oczekiwane=$przebiegi/$(basename "$wyjscie")
    if ! cmp -s "$wyjscie" "$oczekiwane"; then
        cp "$wyjscie" "$oczekiwane"
        echo "zmienione: tests/przebiegi/$(basename "$wyjscie")"
        zmienione=$((zmienione + 1))
    fi
done
echo "przebiegi: zmienionych plików $zmienione"
