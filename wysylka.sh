#!/bin/sh
# Krok wysyłki do Debiana (HACKING.md, Wydanie), obok lintiana niestabilnego.
# Nie w debian/rules: pakiet budują też buildd, binNMU, NMU i QA, które nic
# nie wysyłają za nas, a sprawdzenie w budowaniu i tak omija dpkg-source -b.
# Tylko awk i sed: test tego skryptu idzie wszędzie, gdzie testy z README.
#
# Użycie: wysylka.sh sprawdz [KATALOG_DEBIAN]     (domyślnie debian)
#   Czy to, co lintian przepuszcza, może iść do Debiana: adresy, które
#   odbierają pocztę (Policy 3.3), osoba obok zespołu, zamknięcie ITP przy
#   pierwszym wysłaniu i wpis już nie UNRELEASED. Wynik 1 i lista powodów,
#   gdy nie może.
# Użycie: wysylka.sh znaczniki [KATALOG_DEBIAN]
#   Znaczniki lintiana, na które projekt się zgadza, po jednym w linii; przed
#   wysłaniem (wpis UNRELEASED) także te, które znikają przy wysyłce.
set -eu
tryb=${1:-} katalog=${2:-debian}

# Znacznik i powód. Projekt nie ma jeszcze publicznych adresów: bez pola
# Homepage, pliku watch, debian/upstream/metadata (adresy repozytorium
# i zgłoszeń) i pól Vcs-* (lintian pyta o nie, gdy są Uploaders).
# hardening-no-fortify-functions: program importuje read i poll, które są na
# liście lintiana, ale kompilator nie wstawia ich wersji __*_chk: oba są
# wołane tylko w WywolaniaJadra, ze wskaźnikiem i długością z parametrów
# wywołania wirtualnego, więc rozmiaru bufora nie zna w czasie kompilacji. Że
# program jest skompilowany z -D_FORTIFY_SOURCE=2, sprawdza pakiet.zawartosc.
# Trzy trzyma Debian 12, na którym README obiecuje pakiet:
# package-uses-old-debhelper-compat-version (debhelper 13.11 z Debiana 12 ma
# 13 jako najwyższy stabilny poziom), redundant-rules-requires-root-no-field
# (dpkg 1.21 bez tego pola buduje pod fakeroot) i
# redundant-priority-optional-field (Priority: optional jest od Policy 4.7.3
# domyślne, ale bez niego dpkg-genchanges z Debiana 12 ostrzega „missing
# Priority” przy dpkg-buildpackage z README).
ZAWSZE='
redundant-priority-optional-field
no-homepage-field
debian-watch-file-is-missing
upstream-metadata-file-is-missing
co-maintained-package-with-no-vcs-fields
hardening-no-fortify-functions
package-uses-old-debhelper-compat-version
redundant-rules-requires-root-no-field
'
# Tylko przed wysłaniem: numer zgłoszenia ITP dochodzi w kroku wysyłki,
# a wtedy brak zamknięcia odrzuca też „sprawdz”.
PRZED_WYSYLKA='
initial-upload-closes-no-bugs
'

blad_uzycia() {
    echo "wysylka.sh: $*" >&2
    echo "użycie: wysylka.sh sprawdz|znaczniki [KATALOG_DEBIAN]" >&2
    exit 2
}
[ -f "$katalog/changelog" ] || blad_uzycia "brak $katalog/changelog"

# Pierwszy wpis: dystrybucje, liczba wpisów, podpis i to, czy zamyka
# zgłoszenie. Zamknięcie czyta się jak dpkg (Dpkg::Changelog::Entry::Debian):
# wyrażenie na całym tekście wpisu, bez względu na wielkość liter, więc
# odstęp może przejść do następnej linii.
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
    wpisy == 1 && /^ -- / { podpis = substr($0, 5); sub(/>  .*/, ">", podpis); next }
    wpisy == 1 { tekst = tekst "\n" $0 }
    END {
        if (wpisy == 0 || dystrybucje == "") exit 2
        zamyka = tolower(tekst) ~ /closes:[[:space:]]*(bug)?#?[[:space:]]?[0-9]/
        print dystrybucje; print wpisy; print podpis; print zamyka + 0
    }
' "$katalog/changelog") || { echo "wysylka.sh: $katalog/changelog: brak nagłówka wpisu" >&2; exit 2; }
dystrybucje=$(echo "$wpis" | sed -n 1p)
wpisy=$(echo "$wpis" | sed -n 2p)
podpis=$(echo "$wpis" | sed -n 3p)
zamyka=$(echo "$wpis" | sed -n 4p)
niewydany=0
for d in $dystrybucje; do [ "$d" != UNRELEASED ] || niewydany=1; done

case $tryb in
    znaczniki)
        echo "$ZAWSZE" | sed '/^$/d'
        [ "$niewydany" -eq 0 ] || echo "$PRZED_WYSYLKA" | sed '/^$/d'
        exit 0 ;;
    sprawdz) ;;
    *) blad_uzycia "nieznany tryb „$tryb”" ;;
esac
[ -f "$katalog/control" ] || blad_uzycia "brak $katalog/control"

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
BRAK=$(printf '\001brak')
maintainer=$(pole Maintainer)
uploaders=$(pole Uploaders)

bledy=""
uwaga() { bledy="$bledy
  - $*"; }

# Domena, która nie odbiera poczty z internetu: zastrzeżone przez RFC 2606
# i RFC 6761 (example.org, .com, .net z poddomenami, domeny najwyższego
# poziomu example, invalid, test, localhost), .local (RFC 6762), home.arpa
# (RFC 8375), localdomain z /etc/hosts i nazwa bez kropki (root@vm).
lokalna() {
    domena=$(echo "$1" | tr '[:upper:]' '[:lower:]')
    case $domena in *.*) ;; *) return 0 ;; esac
    echo "$domena" | grep -qE '(^|\.)(example\.(org|com|net)|example|invalid|test|localhost|local|localdomain|home\.arpa)\.?$'
}
# Jeden kontakt „Imię <adres>” (Policy 5.6.2); $1 mówi, skąd jest.
kontakt() {
    zrodlo=$1 wartosc=$(echo "$2" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    case $wartosc in
        *[![:space:]]*'<'*@*'>') ;;
        *) uwaga "$zrodlo: „$wartosc” to nie „Imię <adres>”"; return ;;
    esac
    adres=${wartosc##*<}
    adres=${adres%>}
    if lokalna "${adres##*@}"; then
        uwaga "$zrodlo: $adres nie odbiera poczty (domena zastrzeżona, lokalna albo bez kropki)"
    fi
}

if [ "$niewydany" -eq 1 ]; then
    uwaga "debian/changelog: UNRELEASED; dystrybucję i podpis daje dch -r"
fi
if [ "$maintainer" = "$BRAK" ]; then
    uwaga "debian/control: brak pola Maintainer"
else
    kontakt "debian/control, Maintainer" "$maintainer"
fi
# Zespół (lista, adres zespołu, nazwa zespołu) potrzebuje osoby w Uploaders
# (Policy 3.3); Debian QA Group opiekuje się porzuconym pakietem sam.
osoby=0
if [ "$uploaders" != "$BRAK" ]; then
    # Przecinek po „>” dzieli kontakty; w nazwie może być przecinek.
    lista=$(echo "$uploaders" | sed 's/>[[:space:]]*,/>\n/g')
    while IFS= read -r u; do
        [ -n "$(echo "$u" | tr -d ' \t,')" ] || continue
        kontakt "debian/control, Uploaders" "$u"
        osoby=$((osoby + 1))
    done <<KONIEC
$lista
KONIEC
    [ "$osoby" -gt 0 ] || uwaga "debian/control: puste pole Uploaders"
fi
case $maintainer in
    *'<packages@qa.debian.org>'*) ;;
    *[Tt]eam*|*Zespół*|*zespół*|*[Gg]roup*|*[Mm]aintainers*|*@lists.*|*'<team+'*)
        [ "$osoby" -gt 0 ] || uwaga "debian/control: Maintainer to zespół, a w Uploaders nie ma osoby" ;;
esac
kontakt "debian/changelog, podpis wpisu" "$podpis"
if [ "$wpisy" -eq 1 ] && [ "$zamyka" -eq 0 ]; then
    uwaga "debian/changelog: pierwsze wysłanie bez „Closes: #NNN” zgłoszenia ITP"
fi

if [ -n "$bledy" ]; then
    echo "wysylka.sh: $katalog nie do wysłania:$bledy" >&2
    exit 1
fi
echo "wysylka.sh: do $dystrybucje: adresy, opiekunowie i zamknięcie zgłoszenia w porządku"
