#!/usr/bin/env bash
# debian/wysylka.sh (przed dh_clean w debian/rules) na kopiach debian/control
# i debian/changelog tego drzewa, zmienionych tak, jak mówi tabela niżej:
# budowanie UNRELEASED przechodzi zawsze, a wysyłka tylko z adresami, które
# odbierają pocztę, z osobą w Uploaders i z zamknięciem ITP w pierwszym wpisie.
# Archiwum wydania nie ma debian/: wtedy pominięte (wynik 77).
# Użycie: wysylka.sh ŹRÓDŁA
set -euo pipefail
zrodla=$1
POMINIETY=77

blad() {
    echo "BŁĄD: $*"
    exit 1
}

for plik in control changelog wysylka.sh; do
    if [ ! -f "$zrodla/debian/$plik" ]; then
        echo "pominięte: brak $zrodla/debian/$plik (archiwum wydania nie ma debian/)"
        exit "$POMINIETY"
    fi
done
proba=$(mktemp -d)
trap 'rm -rf "$proba"' EXIT

OSOBA='Anna Nowak <anna.nowak@poczta.pl>'
ZESPOL='Zespół kalendarza <zespol@kalendarz.pl>'
# Opis | dystrybucja | Maintainer | Uploaders („-”: bez pola; „\n ” to linia
# kontynuacji) | podpis wpisu | Closes w pierwszym wpisie (t/n) | drugi,
# starszy wpis (t/n) | oczekiwany wynik (0 przyjęte, 1 odmowa).
# Wartość „=” to wartość z repozytorium (adres zastępczy).
while IFS='|' read -r opis dystrybucja maintainer uploaders podpis zamyka starszy oczekiwany; do
    [ -n "$opis" ] || continue
    mkdir -p "$proba/debian"
    cp "$zrodla/debian/control" "$zrodla/debian/changelog" "$proba/debian/"
    sed -i "1s/) [^;]*;/) $dystrybucja;/" "$proba/debian/changelog"
    [ "$maintainer" = = ] || sed -i "s/^Maintainer: .*/Maintainer: $maintainer/" "$proba/debian/control"
    # Uploaders z repozytorium (z liniami kontynuacji) zawsze precz, potem z tabeli.
    sed -i '/^Uploaders:/,/^[^ \t]/{/^Uploaders:/d;/^[ \t]/d}' "$proba/debian/control"
    if [ "$uploaders" != - ]; then
        sed -i "/^Maintainer:/a Uploaders: $uploaders" "$proba/debian/control"
    fi
    [ "$podpis" = = ] || sed -i "s/^ -- .*>  / -- $podpis  /" "$proba/debian/changelog"
    # Zamknięcie z repozytorium (po kroku wydania jest tam) precz, potem z tabeli.
    sed -i -E 's/ *\(?[Cc]loses: *#[0-9]+\)?//g' "$proba/debian/changelog"
    if [ "$zamyka" = t ]; then
        sed -i '0,/^  \* /s/^\(  \* .*\)$/\1 Closes: #1234567/' "$proba/debian/changelog"
    fi
    if [ "$starszy" = t ]; then
        printf '\nkalendarz (1.4.0-1) unstable; urgency=medium\n\n  * Initial release. Closes: #1234567\n\n -- %s  Mon, 01 Jun 2026 12:00:00 +0000\n' \
            "$OSOBA" >>"$proba/debian/changelog"
    fi
    wynik=0
    wyjscie=$(cd "$proba" && sh "$zrodla/debian/wysylka.sh" 2>&1) || wynik=$?
    if [ "$wynik" != "$oczekiwany" ]; then
        echo "--- debian/control:"; cat "$proba/debian/control"
        echo "--- debian/changelog:"; cat "$proba/debian/changelog"
        echo "--- wysylka.sh:"; echo "$wyjscie"
        blad "$opis: wynik $wynik, oczekiwany $oczekiwany"
    fi
    echo "$opis: wynik $wynik"
    rm -rf "$proba/debian"
done <<KONIEC
UNRELEASED z adresem zastępczym: lokalne budowanie i CI|UNRELEASED|=|-|=|n|n|0
unstable z adresem zastępczym|unstable|=|-|=|n|n|1
osoba jako Maintainer, bez Uploaders|unstable|$OSOBA|-|$OSOBA|t|n|1
zespół i osoba w Uploaders, bez Closes w pierwszym wpisie|unstable|$ZESPOL|$OSOBA|$OSOBA|n|n|1
wszystko poprawione|unstable|$ZESPOL|$OSOBA|$OSOBA|t|n|0
bez Closes, ale to nie pierwszy wpis|unstable|$ZESPOL|$OSOBA|$OSOBA|n|t|0
podpis z example.com|unstable|$ZESPOL|$OSOBA|Anna Nowak <anna@example.com>|t|n|1
puste Uploaders|unstable|$ZESPOL| |$OSOBA|t|n|1
drugi w Uploaders (linia kontynuacji) w poddomenie example.net|unstable|$ZESPOL|$OSOBA,\n Jan Kowalski <jan@lists.example.net>|$OSOBA|t|n|1
Maintainer w domenie najwyższego poziomu .invalid|unstable|Zespół <zespol@kalendarz.invalid>|$OSOBA|$OSOBA|t|n|1
adres w .test, wielkimi literami|unstable|$ZESPOL|Anna Nowak <anna@KALENDARZ.TEST>|$OSOBA|t|n|1
domena tylko podobna do zastrzeżonej|unstable|Zespół <zespol@myexample.org>|Anna <anna@example.org.pl>|$OSOBA|t|n|0
KONIEC
echo "debian/wysylka.sh: UNRELEASED przechodzi, wysyłka tylko z poprawionymi adresami i zgłoszeniem"
