#!/usr/bin/env bash
# Wersja i data wydania zgodne wszędzie, gdzie je widać: project()
# (tu WERSJA), najnowszy nagłówek NEWS, nagłówek strony podręcznika i pierwszy
# wpis debian/changelog. Wydanie zmienia je razem; datę podaje tylko NEWS.
# Archiwum wydania nie ma debian/: wtedy sprawdzana jest tylko reszta.
# Nad najnowszym wydaniem NEWS może mieć jeden nagłówek „* 1.5.2 (niewydane)”
# na zmiany do następnego wydania: jego wersja jest późniejsza niż project(),
# a daty nie ma, więc stronie podręcznika datę daje wydanie pod nim.
# Użycie: wydanie.sh ŹRÓDŁA WERSJA STRONA_PODRĘCZNIKA
set -euo pipefail
zrodla=$1 wersja=$2 strona=$3
. "$(dirname "$0")/wspolne.sh"

naglowek=$(grep -m 1 -E '^\* [0-9]' "$zrodla/NEWS") || blad "NEWS: brak nagłówka wydania"
if [[ $naglowek =~ ^\*\ ([0-9]+\.[0-9]+\.[0-9]+)\ \(niewydane\)$ ]]; then
    nastepna=${BASH_REMATCH[1]}
    [ "$(printf '%s\n%s\n' "$wersja" "$nastepna" | sort -V | tail -n 1)" = "$nastepna" ] &&
        [ "$nastepna" != "$wersja" ] ||
        blad "NEWS: niewydane $nastepna nie jest późniejsze niż project() $wersja"
    naglowek=$(grep -E '^\* [0-9]' "$zrodla/NEWS" | sed -n 2p)
    [[ ! $naglowek =~ niewydane ]] || blad "NEWS: dwa nagłówki „(niewydane)”"
    echo "NEWS: zmiany do wydania $nastepna (niewydane)"
fi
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

# Pierwszy wpis debian/changelog (nagłówek i podpis) wobec wydania WERSJA
# z DATA. Wersja pakietu jak w Debianie: [EPOKA:]UPSTREAM-REWIZJA, a UPSTREAM to
# wersja wydania, może z przyrostkiem przepakowanych źródeł (+ds, ~ds). Data
# wpisu to SOURCE_DATE_EPOCH pakietu; wpis powstaje w dniu wydania albo
# później, nigdy przed nim. Błąd: jedna linia na stdout i wynik 1.
sprawdz_wpis() {
    local naglowek=$1 podpis=$2 wersja=$3 data=$4 upstream data_wpisu
    [[ $naglowek =~ ^kalendarz\ \(([0-9]+:)?([^:\ ]+)-[^-\ ]+\)\ [A-Za-z-]+\;\  ]] ||
        { echo "debian/changelog: nieczytelny nagłówek: $naglowek"; return 1; }
    upstream=${BASH_REMATCH[2]}
    upstream=${upstream%%[+~]*}
    [ "$upstream" = "$wersja" ] ||
        { echo "debian/changelog ma wersję $upstream, a project() w CMakeLists.txt: $wersja"; return 1; }
    [[ $podpis =~ ^\ --\ .+\ \<.+\>\ \ (.+)$ ]] ||
        { echo "debian/changelog: nieczytelny podpis wpisu: $podpis"; return 1; }
    data_wpisu=$(date -u -d "${BASH_REMATCH[1]}" +%F 2>/dev/null) ||
        { echo "debian/changelog: nieczytelna data w „$podpis”"; return 1; }
    [[ ! $data_wpisu < $data ]] ||
        { echo "debian/changelog: wpis z $data_wpisu, przed wydaniem $data (NEWS)"; return 1; }
    echo "debian/changelog: $wersja, wpis z $data_wpisu"
}

# Czy sprawdz_wpis przyjmuje to, co Debian pisze, i odrzuca prawdziwe
# niezgodności: wynik (tak: przyjęty), nagłówek, data podpisu; wydanie to
# 1.5.0 z 2026-12-17.
PRZYPADKI='
# zwykły pierwszy wpis
tak|kalendarz (1.5.0-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
# jeszcze nie do wysłania
tak|kalendarz (1.5.0-1) UNRELEASED; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
# epoka nie jest częścią wersji wydania
tak|kalendarz (1:1.5.0-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
# przepakowane źródła i druga rewizja Debiana
tak|kalendarz (1.5.0+ds-2) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
tak|kalendarz (2:1.5.0~ds1-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
# wpis dzień po wydaniu
tak|kalendarz (1.5.0-1) unstable; urgency=medium|Fri, 18 Dec 2026 09:00:00 +0000
# inna wersja wydania, także taka, która zawiera tę
nie|kalendarz (1.5.1-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
nie|kalendarz (11.5.0-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
nie|kalendarz (1:1.5.0.1-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
# bez rewizji Debiana (pakiet natywny) albo z inną nazwą pakietu
nie|kalendarz (1.5.0) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
nie|kalenda (1.5.0-1) unstable; urgency=medium|Thu, 17 Dec 2026 15:00:00 +0000
# wpis z dnia przed wydaniem
nie|kalendarz (1.5.0-1) unstable; urgency=medium|Wed, 16 Dec 2026 23:59:59 +0000
'
while IFS='|' read -r oczekiwane naglowek data_podpisu; do
    [ -n "$oczekiwane" ] && [ "${oczekiwane:0:1}" != "#" ] || continue
    wynik=tak
    opis=$(sprawdz_wpis "$naglowek" " -- Ktoś <ktos@example.org>  $data_podpisu" 1.5.0 2026-12-17) || wynik=nie
    [ "$wynik" = "$oczekiwane" ] ||
        blad "sprawdzenie debian/changelog: „$naglowek” z $data_podpisu przyjęte: $wynik, oczekiwano $oczekiwane ($opis)"
done <<<"$PRZYPADKI"
echo "sprawdzenie debian/changelog: przypadki z tabeli przyjęte i odrzucone jak trzeba"

changelog=$zrodla/debian/changelog
if [ ! -e "$changelog" ]; then
    echo "bez debian/changelog (archiwum wydania): pakietu nie ma czego porównać"
    exit 0
fi
podpis=$(grep -m 1 '^ -- ' "$changelog") || blad "debian/changelog: brak podpisu wpisu"
opis=$(sprawdz_wpis "$(head -n 1 "$changelog")" "$podpis" "$wersja" "$data") || blad "$opis"
echo "$opis"
