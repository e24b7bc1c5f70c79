#!/bin/sh
# Pierwszy wpis debian/changelog z dystrybucją inną niż UNRELEASED to wysyłka
# do Debiana. Adres w zastrzeżonej domenie (RFC 2606, RFC 6761) nie odbiera
# poczty (Policy 3.3), zespół jako Maintainer potrzebuje osoby w Uploaders,
# a pierwsze wysłanie zamyka zgłoszenie ITP: bez tego odmowa. Budowanie
# UNRELEASED (lokalne, CI) przechodzi zawsze. Bez dpkg-dev: tylko awk, więc
# test tego skryptu idzie wszędzie, gdzie testy z README.
# Woła go debian/rules przed dh_clean, także przy dpkg-buildpackage -S.
# Użycie: wysylka.sh [KATALOG_DEBIAN]   (domyślnie debian)
set -eu
katalog=${1:-debian}

# Pierwszy wpis: dystrybucje, liczba wpisów, podpis i to, czy zamyka zgłoszenie.
wpis=$(awk '
    /^[^ \t]/ && /\(/ {
        wpisy++
        if (wpisy == 1) {
            d = $0
            sub(/^[^)]*\)[ \t]*/, "", d)
            sub(/;.*/, "", d)
            dystrybucje = d
        }
        next
    }
    wpisy == 1 && /^ -- / { podpis = substr($0, 5); sub(/>  .*/, ">", podpis) }
    wpisy == 1 && tolower($0) ~ /closes:[ \t]*#[0-9]+/ { zamyka = 1 }
    END {
        if (wpisy == 0 || dystrybucje == "") exit 2
        print dystrybucje; print wpisy; print podpis; print zamyka + 0
    }
' "$katalog/changelog") || { echo "wysylka.sh: $katalog/changelog: brak nagłówka wpisu" >&2; exit 2; }
dystrybucje=$(echo "$wpis" | sed -n 1p)
wpisy=$(echo "$wpis" | sed -n 2p)
podpis=$(echo "$wpis" | sed -n 3p)
zamyka=$(echo "$wpis" | sed -n 4p)

for d in $dystrybucje; do
    if [ "$d" = UNRELEASED ]; then
        echo "wysylka.sh: debian/changelog: UNRELEASED, nie do wysłania; adresów nie sprawdzam"
        exit 0
    fi
done

# Pole z akapitu źródła debian/control, z liniami kontynuacji, w jednej linii.
pole() {
    awk -v pole="$1" '
        /^$/ { exit }
        /^[ \t]/ { if (w) wartosc = wartosc " " $0; next }
        { w = (tolower(substr($0, 1, index($0, ":") - 1)) == tolower(pole))
          if (w) { wartosc = substr($0, index($0, ":") + 1); jest = 1 } }
        END { if (jest) print wartosc; else print "\001brak" }
    ' "$katalog/control"
}
maintainer=$(pole Maintainer)
uploaders=$(pole Uploaders)

bledy=""
blad() { bledy="$bledy
  - $*"; }

# Zastrzeżone: example.org, .com, .net z poddomenami i domeny najwyższego
# poziomu example, invalid, test, localhost.
zastrzezony() {
    domena=$(echo "${1##*@}" | tr '[:upper:]' '[:lower:]')
    echo "$domena" | grep -qE '(^|\.)(example\.(org|com|net)|example|invalid|test|localhost)$'
}
adresy() {
    zrodlo=$1 wartosc=$2
    lista=$(echo "$wartosc" | grep -oE '<[^>]*>' | tr -d '<>' || true)
    [ -n "$lista" ] || { blad "$zrodlo: brak adresu <…>: $wartosc"; return; }
    for a in $lista; do
        if zastrzezony "$a"; then blad "$zrodlo: $a jest w zastrzeżonej domenie i nie odbiera poczty"; fi
    done
}

if [ "$maintainer" = "$(printf '\001brak')" ]; then blad "debian/control: brak pola Maintainer"; else adresy "debian/control, Maintainer" "$maintainer"; fi
if [ "$uploaders" = "$(printf '\001brak')" ] || [ -z "$(echo "$uploaders" | tr -d ' \t,')" ]; then
    blad "debian/control: brak Uploaders (osoba, gdy Maintainer to zespół)"
else
    adresy "debian/control, Uploaders" "$uploaders"
fi
adresy "debian/changelog, podpis wpisu" "$podpis"
if [ "$wpisy" -eq 1 ] && [ "$zamyka" -eq 0 ]; then
    blad "debian/changelog: pierwsze wysłanie bez „Closes: #NNN” zgłoszenia ITP"
fi

if [ -n "$bledy" ]; then
    echo "wysylka.sh: debian/changelog idzie do $dystrybucje, a to nie może być wysłane:$bledy" >&2
    echo "wysylka.sh: popraw to (HACKING.md, Wydanie) albo zostaw UNRELEASED (dch -r dopiero przed wysłaniem)" >&2
    exit 1
fi
echo "wysylka.sh: wysyłka do $dystrybucje: adresy, Uploaders i zgłoszenie w porządku"
