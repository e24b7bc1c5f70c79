#!/usr/bin/env bash
# Archiwum źródeł wydania z zatwierdzonej zmiany: kalendarz-WERSJA.tar.gz
# (wersja z project() tej zmiany), bez debian/. Za każdym razem i na każdej
# maszynie te same bajty: czasy plików to czas zmiany (git archive zmiany,
# nie drzewa), prawa z tar.umask 0022, końce linii bez przeróbek, gzip bez
# nazwy i czasu. Z tego pliku powstaje tarball orig pakietu Debiana.
# Użycie: archiwum.sh [ZMIANA|WERSJA [KATALOG]]   (domyślnie HEAD i bieżący katalog)
# WERSJA (np. 1.5.0) to commit z pliku WYDANIA, a bez wpisu tylko wersja HEAD
# (wydanie, które powstaje teraz); vWERSJA to znacznik tej wersji.
set -euo pipefail
zmiana=${1:-HEAD} katalog=${2:-.}
repozytorium=$(dirname "$0")
git() { command git -C "$repozytorium" -c core.autocrlf=false -c tar.umask=0022 "$@"; }
wersja_w() { git show "$1:CMakeLists.txt" | sed -n 's/^ *VERSION \([0-9]*\.[0-9]*\.[0-9]*\)$/\1/p' | head -n 1; }

if [[ $zmiana =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    # Znaczniki nie przechodzą z klonem: commit wydania podaje WYDANIA.
    zapis=$repozytorium/WYDANIA
    [ -f "$zapis" ] || { echo "archiwum.sh: brak $zapis" >&2; exit 1; }
    wpisy=$(awk -v w="$zmiana" '!/^#/ && $1 == w { print $2 }' "$zapis")
    if [ -z "$wpisy" ]; then
        glowa=$(git rev-parse --verify "HEAD^{commit}")
        if [ "$(wersja_w "$glowa")" != "$zmiana" ]; then
            echo "archiwum.sh: wersji $zmiana nie ma w WYDANIA, a HEAD ma wersję $(wersja_w "$glowa")" >&2
            exit 1
        fi
        echo "archiwum.sh: $zmiana bez wpisu w WYDANIA, więc z HEAD $glowa" >&2
        wpisy=$glowa
    elif [ "$(wc -l <<<"$wpisy")" -ne 1 ] || ! [[ $wpisy =~ ^[0-9a-f]{40}$ ]]; then
        echo "archiwum.sh: WYDANIA: wersja $zmiana nie ma jednego pełnego hasha: $wpisy" >&2
        exit 1
    else
        echo "archiwum.sh: $zmiana z WYDANIA: $wpisy" >&2
    fi
    commit=$(git rev-parse --verify "$wpisy^{commit}")
else
    commit=$(git rev-parse --verify "$zmiana^{commit}")
fi
wersja=$(wersja_w "$commit")
[ -n "$wersja" ] || { echo "archiwum.sh: brak VERSION w project() w $zmiana" >&2; exit 1; }
# Znacznik wydania i wersja z WYDANIA mówią, którą wersję ma dać.
if [[ $zmiana =~ ^v?([0-9]+\.[0-9]+\.[0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" != "$wersja" ]; then
    echo "archiwum.sh: $zmiana, a project() w $commit ma wersję $wersja" >&2
    exit 1
fi

mkdir -p "$katalog"
plik=$katalog/kalendarz-$wersja.tar.gz
git archive --format=tar --prefix="kalendarz-$wersja/" "$commit" -- . ':(exclude)debian' |
    gzip -9 -n >"$plik.tmp"
mv "$plik.tmp" "$plik"
echo "$plik"
