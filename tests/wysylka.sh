#!/usr/bin/env bash
# wysylka.sh (krok wysyłki z HACKING.md, Wydanie) na kopiach debian/control
# i debian/changelog tego drzewa, zmienionych tak, jak mówią tabele niżej.
# tabela: każdy wiersz WYSYLKI i każde zamknięcie z ZAMKNIECIA wobec
#   oczekiwanego wyniku wysylka.sh sprawdz; debian/rules go nie woła.
# dpkg: te same zamknięcia wobec dpkg-parsechangelog -S Closes, czyli czy
#   ZAMKNIECIA mówią o dpkg prawdę (bez dpkg-dev pominięte).
# Archiwum wydania nie ma debian/: wtedy pominięte (wynik POMINIETY).
# Użycie: wysylka.sh tabela|dpkg ŹRÓDŁA
set -euo pipefail
tryb=$1 zrodla=$(realpath "$2")
. "$(dirname "$0")/wspolne.sh"

for plik in control changelog rules; do
    [ -f "$zrodla/debian/$plik" ] || pomin "brak $zrodla/debian/$plik (archiwum wydania nie ma debian/)"
done
proba=$(mktemp -d)
trap 'rm -rf "$proba"' EXIT

OSOBA='Anna Nowak <anna.nowak@poczta.pl>'
ZESPOL='Zespół kalendarza <zespol@kalendarz.pl>'
ITP='Closes: #1234567'
naglowek=$(head -n 1 "$zrodla/debian/changelog")
data=$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$zrodla/debian/changelog")

# Kopia debian/ w $proba: dystrybucja, Maintainer, Uploaders („-”: bez pola),
# podpis, tekst zmian po „* Initial release.” („\n” to nowa linia)
# i starszy wpis (t/n). Wartość „=” to wartość z repozytorium.
przygotuj() {
    local dystrybucja=$1 maintainer=$2 uploaders=$3 podpis=$4 zamkniecie=$5 starszy=$6
    rm -rf "$proba/debian"
    mkdir -p "$proba/debian"
    cp "$zrodla/debian/control" "$proba/debian/"
    [ "$maintainer" = = ] || M=$maintainer awk '/^Maintainer:/ { print "Maintainer: " ENVIRON["M"]; next } 1' \
        "$zrodla/debian/control" >"$proba/debian/control"
    if [ "$uploaders" != = ]; then
        # Uploaders z repozytorium (z liniami kontynuacji) precz, potem z tabeli.
        U=$uploaders awk '
            /^Uploaders:/ { pomin = 1; next }
            pomin && /^[ \t]/ { next }
            { pomin = 0; print }
            /^Maintainer:/ && ENVIRON["U"] != "-" { u = ENVIRON["U"]; gsub(/\\n/, "\n", u); print "Uploaders: " u }
        ' "$proba/debian/control" >"$proba/debian/control.nowy"
        mv "$proba/debian/control.nowy" "$proba/debian/control"
    fi
    {
        sed -E "s/\) [^;]*;/) $dystrybucja;/" <<<"$naglowek"
        echo
        if [ "$zamkniecie" = = ]; then
            sed -n '2,/^ -- /{/^  /p}' "$zrodla/debian/changelog"
        else
            Z=$zamkniecie awk 'BEGIN { z = ENVIRON["Z"]; gsub(/\\n/, "\n", z); print "  * Initial release." (z == "" ? "" : " " z) }'
        fi
        echo
        if [ "$podpis" = = ]; then sed -n '0,/^ -- /{/^ -- /p}' "$zrodla/debian/changelog"; else echo " -- $podpis  $data"; fi
        if [ "$starszy" = t ]; then
            printf '\nkalendarz (1.4.0-1) unstable; urgency=medium\n\n  * Initial release. %s\n\n -- %s  Mon, 01 Jun 2026 12:00:00 +0000\n' \
                "$ITP" "$OSOBA"
        fi
    } >"$proba/debian/changelog"
}

# wysylka.sh sprawdz na $proba/debian; wynik w $wynik, wyjście w $wyjscie.
sprawdz() {
    wynik=0
    wyjscie=$(cd "$proba" && sh "$zrodla/wysylka.sh" sprawdz 2>&1) || wynik=$?
}
pokaz() {
    echo "--- debian/control:"; cat "$proba/debian/control"
    echo "--- debian/changelog:"; cat "$proba/debian/changelog"
    echo "--- wysylka.sh sprawdz:"; echo "$wyjscie"
}

# Zamknięcie zgłoszenia w pierwszym wpisie, jak je czyta dpkg (wyrażenie
# z Dpkg::Changelog::Entry::Debian): czy dpkg je widzi (t/n) | tekst.
ZAMKNIECIA='
# postać z Policy, z dch i z nawiasem
t|Closes: #1234567
t|(Closes: #1234567)
# bez krzyżyka, ze słowem bug, z odstępem, wielkimi literami, kilka numerów
t|Closes: 1234567
t|Closes: bug#1234567
t|closes: Bug#1234567
t|Closes: # 1234567
t|CLOSES: #1111111, #1234567
# numer w następnej linii: dpkg czyta cały tekst wpisu
t|Closes:\n    #1234567
# bez dwukropka, sam numer błędu albo numer z Launchpada: dpkg nic nie zamyka
n|Closes #1234567
n|bug#1234567
n|(LP: #1234567)
n|Closes: ITP
# brak zamknięcia
n|
'

if [ "$tryb" = dpkg ]; then
    command -v dpkg-parsechangelog >/dev/null || pomin "brak dpkg-parsechangelog (pakiet dpkg-dev)"
    while IFS='|' read -r oczekiwane tekst; do
        [ -n "$oczekiwane" ] && [ "${oczekiwane:0:1}" != "#" ] || continue
        przygotuj unstable "$ZESPOL" "$OSOBA" "$OSOBA" "$tekst" n
        zamyka=$(dpkg-parsechangelog -l "$proba/debian/changelog" -S Closes)
        widzi=n
        [ -z "$zamyka" ] || widzi=t
        [ "$widzi" = "$oczekiwane" ] || { cat "$proba/debian/changelog"; blad "„$tekst”: dpkg widzi zamknięcie: $widzi ($zamyka), tabela mówi $oczekiwane"; }
        echo "„$tekst”: dpkg: ${zamyka:-bez zamknięcia}"
    done <<<"$ZAMKNIECIA"
    echo "ZAMKNIECIA mówią to, co czyta dpkg-parsechangelog"
    exit 0
fi
[ "$tryb" = tabela ] || blad "nieznany tryb $tryb"

# Budowanie nie woła sprawdzenia wysyłki: buildd, binNMU i NMU budują bez niego.
if grep -n 'wysylka' "$zrodla/debian/rules"; then blad "debian/rules woła sprawdzenie wysyłki"; fi

# Opis | dystrybucja | Maintainer | Uploaders | podpis | tekst zmian |
# starszy wpis | oczekiwany wynik (0 przyjęte, 1 odmowa).
while IFS='|' read -r opis dystrybucja maintainer uploaders podpis zamkniecie starszy oczekiwany; do
    [ -n "$opis" ] || continue
    przygotuj "$dystrybucja" "$maintainer" "$uploaders" "$podpis" "$zamkniecie" "$starszy"
    sprawdz
    [ "$wynik" = "$oczekiwany" ] || { pokaz; blad "$opis: wynik $wynik, oczekiwany $oczekiwany"; }
    echo "$opis: wynik $wynik${wyjscie:+: $(tail -n 1 <<<"$wyjscie")}"
done <<KONIEC
repozytorium po samym dch -r: adres zastępczy, bez zamknięcia ITP|unstable|=|=|=|=|n|1
wszystko poprawione, ale jeszcze UNRELEASED|UNRELEASED|$ZESPOL|$OSOBA|$OSOBA|$ITP|n|1
zespół i osoba w Uploaders|unstable|$ZESPOL|$OSOBA|$OSOBA|$ITP|n|0
osoba jako Maintainer, bez Uploaders (jak hello i jq)|unstable|$OSOBA|-|$OSOBA|$ITP|n|0
Debian QA Group bez Uploaders (pakiet porzucony, wysyła ktoś z QA)|unstable|Debian QA Group <packages@qa.debian.org>|-|$OSOBA||t|0
Maintainer z example.org, poza tym poprawne|unstable|Zespół kalendarza <kalendarz@example.org>|$OSOBA|$OSOBA|$ITP|n|1
pierwsze wysłanie bez zamknięcia ITP|unstable|$ZESPOL|$OSOBA|$OSOBA||n|1
bez zamknięcia, ale to nie pierwszy wpis|unstable|$ZESPOL|$OSOBA|$OSOBA||t|0
podpis z example.com, do experimental (też wysyłka)|experimental|$ZESPOL|$OSOBA|Anna Nowak <anna@example.com>|$ITP|n|1
zespół bez Uploaders|unstable|$ZESPOL|-|$OSOBA|$ITP|n|1
zespół na liście dyskusyjnej bez Uploaders|unstable|Kalendarz <kalendarz@lists.kalendarz.pl>|-|$OSOBA|$ITP|n|1
puste Uploaders|unstable|$ZESPOL| |$OSOBA|$ITP|n|1
osoba w Uploaders bez adresu|unstable|$ZESPOL|$OSOBA, Jan Kowalski|$OSOBA|$ITP|n|1
drugi w Uploaders (linia kontynuacji) w poddomenie example.net|unstable|$ZESPOL|$OSOBA,\n Jan Kowalski <jan@lists.example.net>|$OSOBA|$ITP|n|1
dwie osoby w Uploaders, przecinek w nazwie|unstable|$ZESPOL|"Nowak, Anna" <anna.nowak@poczta.pl>,\n Jan Kowalski <jan@kowalski.pl>|$OSOBA|$ITP|n|0
Maintainer bez adresu|unstable|Zespół kalendarza|$OSOBA|$OSOBA|$ITP|n|1
Maintainer z adresem bez nawiasów|unstable|Anna Nowak anna.nowak@poczta.pl|-|$OSOBA|$ITP|n|1
Maintainer w domenie najwyższego poziomu .invalid|unstable|Zespół <zespol@kalendarz.invalid>|$OSOBA|$OSOBA|$ITP|n|1
adres w .test, wielkimi literami|unstable|$ZESPOL|Anna Nowak <anna@KALENDARZ.TEST>|$OSOBA|$ITP|n|1
podpis z localhost.localdomain|unstable|$ZESPOL|$OSOBA|Jan Kowalski <jan@localhost.localdomain>|$ITP|n|1
podpis z nazwą komputera bez kropki|unstable|$OSOBA|-|root <root@vm>|$ITP|n|1
Uploaders z .local (mDNS)|unstable|$ZESPOL|Anna Nowak <anna@laptop.local>|$OSOBA|$ITP|n|1
domena tylko podobna do zastrzeżonej|unstable|Zespół <zespol@myexample.org>|Anna <anna@example.org.pl>|$OSOBA|$ITP|n|0
KONIEC

# Zamknięcia: odmowa dokładnie wtedy, gdy dpkg zamknięcia nie widzi.
while IFS='|' read -r oczekiwane tekst; do
    [ -n "$oczekiwane" ] && [ "${oczekiwane:0:1}" != "#" ] || continue
    przygotuj unstable "$ZESPOL" "$OSOBA" "$OSOBA" "$tekst" n
    sprawdz
    [ "$wynik" = "$([ "$oczekiwane" = t ] && echo 0 || echo 1)" ] ||
        { pokaz; blad "zamknięcie „$tekst”: wynik $wynik, a dpkg widzi zamknięcie: $oczekiwane"; }
    echo "zamknięcie „$tekst”: wynik $wynik"
done <<<"$ZAMKNIECIA"

# Znaczniki lintiana: przed wysłaniem jest też initial-upload-closes-no-bugs,
# przy wysyłce już nie (wtedy zamknięcie sprawdza „sprawdz”).
przygotuj UNRELEASED = = = = n
przed=$(sh "$zrodla/wysylka.sh" znaczniki "$proba/debian")
przygotuj unstable "$ZESPOL" "$OSOBA" "$OSOBA" "$ITP" n
przy=$(sh "$zrodla/wysylka.sh" znaczniki "$proba/debian")
[ -n "$przy" ] || blad "wysylka.sh znaczniki nie podał żadnego znacznika"
grep -qx initial-upload-closes-no-bugs <<<"$przed" || blad "przed wysłaniem bez initial-upload-closes-no-bugs: $przed"
if grep -qx initial-upload-closes-no-bugs <<<"$przy"; then blad "przy wysyłce wolno initial-upload-closes-no-bugs"; fi
[ "$(grep -vx initial-upload-closes-no-bugs <<<"$przed")" = "$przy" ] || blad "znaczniki przed wysłaniem to nie znaczniki przy wysyłce i initial-upload-closes-no-bugs"
echo "znaczniki: przy wysyłce $(wc -l <<<"$przy"), przed nią też initial-upload-closes-no-bugs"
