#!/bin/sh
# Strona podręcznika bez żadnego ostrzeżenia groff (-ww), w UTF-8 jak u użytkownika.
# Użycie: podrecznik.sh STRONA
command -v groff >/dev/null || { echo "pominięte: brak groff (pakiet groff-base)"; exit 77; }
ostrzezenia=$(groff -K utf8 -Tutf8 -man -ww -z "$1" 2>&1) || { printf '%s\n' "$ostrzezenia"; exit 1; }
[ -z "$ostrzezenia" ] || { printf '%s\n' "$ostrzezenia"; exit 1; }
echo "bez ostrzeżeń: $1"
