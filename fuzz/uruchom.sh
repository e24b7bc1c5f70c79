#!/bin/sh
# Buduje cel libFuzzera i uruchamia go na podaną liczbę sekund (domyślnie 60).
# Ziarnem korpusu są wejścia zapisanych przebiegów z tests/przebiegi.
# Użycie: fuzz/uruchom.sh [SEKUNDY] [dalsze opcje libFuzzera...]
set -eu
cd "$(dirname "$0")/.."
sekundy=${1:-60}
[ $# -gt 0 ] && shift
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target kalendarz_fuzz
korpus=build/fuzz/korpus
mkdir -p "$korpus" build/fuzz/znaleziska
cp tests/przebiegi/*.in "$korpus"/
exec build/fuzz/fuzz/kalendarz_fuzz -max_total_time="$sekundy" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/znaleziska/ "$@" "$korpus"
