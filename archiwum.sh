#!/usr/bin/env bash
# Archiwum źródeł wydania z zatwierdzonej zmiany: kalendarz-WERSJA.tar.gz
# (wersja z project() tej zmiany), bez debian/. Za każdym razem i na każdej
# maszynie te same bajty: czasy plików to czas zmiany (git archive zmiany,
# nie drzewa), prawa z tar.umask 0022, końce linii bez przeróbek, gzip bez
# nazwy i czasu. Z tego pliku powstaje tarball orig pakietu Debiana.
# Użycie: archiwum.sh [ZMIANA [KATALOG]]   (domyślnie HEAD i bieżący katalog)
set -euo pipefail
zmiana=${1:-HEAD} katalog=${2:-.}
repozytorium=$(dirname "$0")
git() { command git -C "$repozytorium" -c core.autocrlf=false -c tar.umask=0022 "$@"; }

commit=$(git rev-parse --verify "$zmiana^{commit}")
wersja=$(git show "$commit:CMakeLists.txt" | sed -n 's/^ *VERSION \([0-9]*\.[0-9]*\.[0-9]*\)$/\1/p' | head -n 1)
[ -n "$wersja" ] || { echo "archiwum.sh: brak VERSION w project() w $zmiana" >&2; exit 1; }
# Znacznik wydania mówi, którą wersję ma dać.
if [[ $zmiana =~ ^v([0-9]+\.[0-9]+\.[0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" != "$wersja" ]; then
    echo "archiwum.sh: $zmiana, a project() w nim ma wersję $wersja" >&2
    exit 1
fi

mkdir -p "$katalog"
plik=$katalog/kalendarz-$wersja.tar.gz
git archive --format=tar --prefix="kalendarz-$wersja/" "$commit" -- . ':(exclude)debian' |
    gzip -9 -n >"$plik.tmp"
mv "$plik.tmp" "$plik"
echo "$plik"
