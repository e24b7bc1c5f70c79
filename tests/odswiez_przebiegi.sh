#!/bin/sh
# Zapisuje na nowo oczekiwane wyjścia przebiegów (tests/przebiegi/*.out)
# i ekran ze zrzutem (doc/zrzut_ekranu.sh) z programu zbudowanego w podanym
# katalogu, po zmianie jego tekstów albo zakresów; różnicę pokazuje potem
# git diff. Uruchamia je tylko człowiek: nie zna go CMake, a uruchomione przez
# ctest (np. z osprzętu przed przebiegami) odmawia, bo wtedy przebiegi
# porównywałyby program z nim samym.
# Najpierw buduje program, potem tests/przebiegi.py odswiez sprawdza każdy
# przypadek (wynik 0, granice, kształt wyjścia) i zapisuje wyjścia dopiero,
# gdy przejdą wszystkie; każda odmowa zostawia każdy plik bez zmian, także
# ekran. Ekran rysuje na końcu, z tego samego programu.
# Użycie: tests/odswiez_przebiegi.sh KATALOG_BUDOWANIA   (np. build/release)
set -eu
if [ $# -ne 1 ]; then
    echo "użycie: tests/odswiez_przebiegi.sh KATALOG_BUDOWANIA (np. build/release)" >&2
    exit 2
fi
# ctest ustawia jedną z tych zmiennych każdemu testowi.
if [ -n "${CTEST_INTERACTIVE_DEBUG_MODE:-}${DASHBOARD_TEST_FROM_CTEST:-}" ]; then
    echo "odswiez_przebiegi.sh: uruchomione z ctest; oczekiwane wyjścia zapisuje tylko człowiek; nic nie zmienione" >&2
    exit 1
fi
zrodla=$(cd "$(dirname "$0")/.." && pwd)
budowanie=$1
if ! command -v python3 >/dev/null 2>&1; then
    echo "odswiez_przebiegi.sh: granic i kształtu przypadków nie da się sprawdzić bez python3 (pakiet Debiana python3); nic nie zmienione" >&2
    exit 1
fi
# Program z bieżących źródeł: stary program zapisałby stare wyjścia.
cmake --build "$budowanie" --target kalendarz >/dev/null
program=$(cd "$budowanie" && pwd)/kalendarz
python3 "$zrodla/tests/przebiegi.py" odswiez "$zrodla" "$program"
sh "$zrodla/doc/zrzut_ekranu.sh" "$program"
