#!/bin/sh
# Strona podręcznika bez żadnego ostrzeżenia groff (-ww), w UTF-8 jak u użytkownika.
# Użycie: podrecznik.sh STRONA
if ! command -v groff >/dev/null; then
    # Przy budowaniu pakietu groff-base jest zawsze (man-db od niego zależy).
    [ -z "${KALENDARZ_WSZYSTKO_ZAINSTALOWANE:-}" ] || { echo "BŁĄD: brak groff (pakiet groff-base)"; exit 1; }
    echo "pominięte: brak groff (pakiet groff-base)"
    exit 77
fi
ostrzezenia=$(groff -K utf8 -Tutf8 -man -ww -z "$1" 2>&1) || { printf '%s\n' "$ostrzezenia"; exit 1; }
[ -z "$ostrzezenia" ] || { printf '%s\n' "$ostrzezenia"; exit 1; }
echo "bez ostrzeżeń: $1"
