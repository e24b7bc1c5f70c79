#!/usr/bin/env bash
# Wersja i data wydania zgodne wszędzie, gdzie je widać: project()
# (tu WERSJA), najnowszy nagłówek NEWS, nagłówek strony podręcznika i pierwszy
# wpis debian/changelog. Wydanie zmienia je razem; datę podaje tylko NEWS.
# Archiwum wydania nie ma debian/: wtedy sprawdzana jest tylko reszta.
# Użycie: wydanie.sh ŹRÓDŁA WERSJA STRONA_PODRĘCZNIKA
set -euo pipefail
zrodla=$1 wersja=$2 strona=$3

blad() {
    echo "BŁĄD: $*"
    exit 1
}

naglowek=$(grep -m 1 -E '^\* [0-9]' "$zrodla/NEWS") || blad "NEWS: brak nagłówka wydania"
[[ $naglowek =~ ^\*\ ([0-9]+\.[0-9]+\.[0-9]+)\ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$ ]] ||
    blad "NEWS: nagłówek „$naglowek” nie ma postaci „* 1.5.0 (2026-12-17)”"
wersja_news=${BASH_REMATCH[1]} data=${BASH_REMATCH[2]}
[ "$wersja_news" = "$wersja" ] ||
    blad "najnowsze wydanie w NEWS to $wersja_news, a project() w CMakeLists.txt ma $wersja"
[ "$(date -u -d "$data" +%F 2>/dev/null)" = "$data" ] || blad "NEWS: „$data” to nie data"

th=$(grep -m 1 '^\.TH ' "$strona") || blad "$strona: brak .TH"
oczekiwane=".TH KALENDARZ 1 \"$data\" \"kalendarz $wersja\" "
[ "${th:0:${#oczekiwane}}" = "$oczekiwane" ] ||
    blad "$strona: „$th”, a wydanie to $wersja z $data (NEWS)"
echo "wersja $wersja z $data w project(), NEWS i na stronie podręcznika"

changelog=$zrodla/debian/changelog
if [ ! -e "$changelog" ]; then
    echo "bez debian/changelog (archiwum wydania): pakietu nie ma czego porównać"
    exit 0
fi
pierwsza=$(head -n 1 "$changelog")
[[ $pierwsza =~ ^kalendarz\ \(([^\)-]+)-[^\)]+\)\  ]] || blad "debian/changelog: nieczytelny nagłówek: $pierwsza"
[ "${BASH_REMATCH[1]}" = "$wersja" ] ||
    blad "debian/changelog ma wersję ${BASH_REMATCH[1]}, a project() w CMakeLists.txt: $wersja"
# Data pierwszego wpisu to SOURCE_DATE_EPOCH pakietu; wpis powstaje w dniu
# wydania albo później, nigdy przed nim.
podpis=$(grep -m 1 '^ -- ' "$changelog") || blad "debian/changelog: brak podpisu wpisu"
data_wpisu=$(date -u -d "${podpis##*>  }" +%F 2>/dev/null) ||
    blad "debian/changelog: nieczytelna data w „$podpis”"
[[ ! $data_wpisu < $data ]] || blad "debian/changelog: wpis z $data_wpisu, przed wydaniem $data (NEWS)"
echo "debian/changelog: $wersja, wpis z $data_wpisu"
