#!/bin/sh
# Krótki przebieg fuzzera dla ctest: świeży korpus z wejść zapisanych przebiegów.
# Użycie: fuzz/krotki.sh FUZZER KATALOG_PRZEBIEGOW KATALOG_ROBOCZY SEKUNDY LIMIT_S
# LIMIT_S (KALENDARZ_LIMIT_S): po ilu sekundach jedno wejście to zawieszenie;
# w teście wolne wejście nie jest błędem, bo zależy od obciążenia maszyny.
set -eu
fuzzer=$1 przebiegi=$2 roboczy=$3 sekundy=$4 limit=$5
. "$(dirname "$0")/opcje.sh"
rm -rf "$roboczy/korpus"
mkdir -p "$roboczy/korpus" "$roboczy/znaleziska"
cp "$przebiegi"/*.in "$roboczy/korpus/"
# shellcheck disable=SC2086 # opcje to osobne słowa
exec "$fuzzer" -max_total_time="$sekundy" -timeout="$limit" $OPCJE_LIBFUZZERA -error_exitcode=1 -timeout_exitcode=1 \
    -artifact_prefix="$roboczy/znaleziska/" "$roboczy/korpus"
