#!/bin/sh
# Krótki przebieg fuzzera dla ctest: świeży korpus z wejść zapisanych przebiegów.
# Użycie: fuzz/krotki.sh FUZZER KATALOG_PRZEBIEGOW KATALOG_ROBOCZY SEKUNDY LIMIT_S
# LIMIT_S (KALENDARZ_LIMIT_S): po ilu sekundach jedno wejście to zawieszenie.
set -eu
fuzzer=$1 przebiegi=$2 roboczy=$3 sekundy=$4 limit=$5
rm -rf "$roboczy/korpus"
mkdir -p "$roboczy/korpus" "$roboczy/znaleziska"
cp "$przebiegi"/*.in "$roboczy/korpus/"
exec "$fuzzer" -max_total_time="$sekundy" -timeout="$limit" -rss_limit_mb=2048 \
    -error_exitcode=1 -timeout_exitcode=1 -print_final_stats=1 \
    -artifact_prefix="$roboczy/znaleziska/" "$roboczy/korpus"
