#!/usr/bin/env bash
# Utwardzenie jak w pakietach Debiana 13: program PIE z BIND_NOW, RELRO
# i stack protectorem, bez ścieżki katalogu budowania, a każdy plik src/
# skompilowany z flagami utwardzenia. Wersji _chk z FORTIFY_SOURCE w programie
# nie ma (read i poll dostają bufor o rozmiarze nieznanym w czasie kompilacji),
# więc flagi sprawdzamy w poleceniach kompilacji. Funkcji używa też pakiet.sh
# (pakiet z debhelpera).
# Użycie: utwardzenie.sh PROGRAM KATALOG_BUDOWANIA ŹRÓDŁA PROCESOR   (wydanie z cmake)

# Wyniki w zmiennych: grep -q na końcu potoku to wyścig przy pipefail.
# Pierwszy błąd: jedna linia na stdout i wynik 1.
sprawdz_utwardzenie() {
    local program=$1 sciezka=$2 wynik
    wynik=$(readelf -hW "$program")
    grep -Eq '^ *Type: +DYN ' <<<"$wynik" || { echo "$program: nie PIE"; return 1; }
    wynik=$(readelf -dW "$program")
    grep -Eq '\(FLAGS\) +BIND_NOW' <<<"$wynik" || { echo "$program: bez BIND_NOW"; return 1; }
    grep -Eq '\(FLAGS_1\) +Flags:.* NOW' <<<"$wynik" || { echo "$program: bez FLAGS_1 NOW"; return 1; }
    grep -Eq '\(FLAGS_1\) +Flags:.* PIE' <<<"$wynik" || { echo "$program: bez FLAGS_1 PIE"; return 1; }
    wynik=$(readelf -lW "$program")
    grep -q 'GNU_RELRO' <<<"$wynik" || { echo "$program: bez GNU_RELRO"; return 1; }
    wynik=$(readelf --dyn-syms -W "$program")
    grep -q ' __stack_chk_fail@' <<<"$wynik" || { echo "$program: bez stack protectora"; return 1; }
    # Ścieżka katalogu budowania zmieniałaby program z każdym katalogiem.
    if grep -aqF "$sciezka" "$program"; then echo "$program: zawiera $sciezka"; return 1; fi
}

# Polecenia kompilacji, po jednym w linii, na standardowym wejściu.
sprawdz_flagi() {
    local polecenie flaga flagi=(-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection)
    [ "$1" != x86_64 ] || flagi+=(-fcf-protection)
    while read -r polecenie; do
        for flaga in "${flagi[@]}"; do
            [[ " $polecenie " == *" $flaga "* ]] || { echo "bez $flaga: $polecenie"; return 1; }
        done
    done
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    program=$1 budowanie=$2 zrodla=$(realpath "$3") procesor=$4
    sprawdz_utwardzenie "$program" "$zrodla"
    polecenia=$(python3 -c '
import json, sys
for p in json.load(open(sys.argv[1])):
    if "/src/" in p["file"]:
        print(p["command"])' "$budowanie/compile_commands.json")
    [ -n "$polecenia" ] || { echo "brak plików src/ w compile_commands.json"; exit 1; }
    sprawdz_flagi "$procesor" <<<"$polecenia"
    echo "utwardzony: $program"
fi
