#!/bin/sh
# Buduje cel libFuzzera i uruchamia go na podaną liczbę sekund (domyślnie 60).
# Ziarnem korpusu są wejścia zapisanych przebiegów z tests/przebiegi.
# Użycie: fuzz/uruchom.sh [SEKUNDY] [dalsze opcje libFuzzera...]
set -eu
cd "$(dirname "$0")/.."
. fuzz/opcje.sh
sekundy=${1:-60}
[ $# -gt 0 ] && shift
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target kalendarz_fuzz
korpus=build/fuzz/korpus
mkdir -p "$korpus" build/fuzz/znaleziska
cp tests/przebiegi/*.in "$korpus"/
# shellcheck disable=SC2086 # opcje to osobne słowa
exec build/fuzz/fuzz/kalendarz_fuzz -max_total_time="$sekundy" -timeout=10 $OPCJE_LIBFUZZERA \
    -artifact_prefix=build/fuzz/znaleziska/ "$@" "$korpus"
