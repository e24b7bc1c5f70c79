#!/usr/bin/env python3
"""To, co wydanie pokazuje o sobie: wersja, data i strona podręcznika.

wersja: wersja i data wydania są te same wszędzie, gdzie je widać: project()
  (tu WERSJA), najnowszy nagłówek NEWS, nagłówek strony podręcznika i pierwszy
  wpis debian/changelog. Wydanie zmienia je razem; datę podaje tylko NEWS.
  Archiwum wydania nie ma debian/: wtedy sprawdzana jest tylko reszta. Nad
  najnowszym wydaniem NEWS może mieć jeden nagłówek „* 1.5.2 (niewydane)” na
  zmiany do następnego wydania: jego wersja jest późniejsza niż project(),
  a daty nie ma, więc stronie podręcznika datę daje wydanie pod nim.
podrecznik: strona bez żadnego ostrzeżenia groff (-ww), w UTF-8 jak
  u użytkownika, i bez słów dzielonych na końcu linii przy każdej szerokości
  terminalu z SZEROKOSCI.

Użycie: wydanie.py --lista
        wydanie.py ŹRÓDŁA WERSJA STRONA_PODRĘCZNIKA NAZWA_SPRAWDZENIA
"""

import datetime
import email.utils
import os
import re
import shutil
import sys

from wspolne import brak_pakietu, nie, rejestr, uruchom

WYDANIE = re.compile(r"^\* (\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2})\)$")
NIEWYDANE = re.compile(r"^\* (\d+\.\d+\.\d+) \(niewydane\)$")


def jako_liczby(wersja):
    return tuple(int(czesc) for czesc in wersja.split("."))


def wydanie_w_news(news, wersja):
    """(wersja, data) najnowszego wydania w NEWS, z jednym nagłówkiem
    „(niewydane)” nad nim albo bez."""
    naglowki = [linia for linia in news.splitlines() if re.match(r"^\* [0-9]", linia)]
    if not naglowki:
        nie("NEWS: brak nagłówka wydania")
    if m := NIEWYDANE.match(naglowki[0]):
        nastepna = m.group(1)
        if jako_liczby(nastepna) <= jako_liczby(wersja):
            nie(f"NEWS: niewydane {nastepna} nie jest późniejsze niż project() {wersja}")
        naglowki = naglowki[1:]
        if naglowki and "niewydane" in naglowki[0]:
            nie("NEWS: dwa nagłówki „(niewydane)”")
        print(f"NEWS: zmiany do wydania {nastepna} (niewydane)")
    m = WYDANIE.match(naglowki[0]) if naglowki else None
    if not m:
        nie(f"NEWS: nagłówek „{naglowki[0] if naglowki else ''}” nie ma postaci „* 1.5.0 (2026-12-17)”")
    try:
        datetime.date.fromisoformat(m.group(2))
    except ValueError:
        nie(f"NEWS: „{m.group(2)}” to nie data")
    return m.group(1), m.group(2)


def blad_wpisu(naglowek, podpis, wersja, data):
    """Pierwszy wpis debian/changelog (nagłówek i podpis) wobec wydania WERSJA
    z DATA: opis niezgodności albo None. Wersja pakietu jak w Debianie:
    [EPOKA:]UPSTREAM-REWIZJA, a UPSTREAM to wersja wydania, może z przyrostkiem
    przepakowanych źródeł (+ds, ~ds). Data wpisu (RFC 2822, jak w Debianie) to
    SOURCE_DATE_EPOCH pakietu; wpis powstaje w dniu wydania albo później."""
    m = re.match(r"^kalendarz \(([0-9]+:)?([^: ]+)-[^- ]+\) [A-Za-z-]+; ", naglowek)
    if not m:
        return f"debian/changelog: nieczytelny nagłówek: {naglowek}"
    upstream = re.split(r"[+~]", m.group(2))[0]
    if upstream != wersja:
        return f"debian/changelog ma wersję {upstream}, a project() w CMakeLists.txt: {wersja}"
    m = re.match(r"^ -- .+ <.+>  (.+)$", podpis)
    if not m:
        return f"debian/changelog: nieczytelny podpis wpisu: {podpis}"
    try:
        chwila = email.utils.parsedate_to_datetime(m.group(1))
    except (TypeError, ValueError):
        return f"debian/changelog: nieczytelna data w „{podpis}”"
    data_wpisu = chwila.astimezone(datetime.timezone.utc).date().isoformat()
    if data_wpisu < data:
        return f"debian/changelog: wpis z {data_wpisu}, przed wydaniem {data} (NEWS)"
    return None


# Czy blad_wpisu przyjmuje to, co Debian pisze, i odrzuca prawdziwe
# niezgodności: (przyjęty?, nagłówek, data podpisu); wydanie to 1.5.0
# z 2026-12-17.
PRZYPADKI_WPISU = [
    # zwykły pierwszy wpis
    (True, "kalendarz (1.5.0-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    # jeszcze nie do wysłania
    (True, "kalendarz (1.5.0-1) UNRELEASED; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    # epoka nie jest częścią wersji wydania
    (True, "kalendarz (1:1.5.0-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    # przepakowane źródła i druga rewizja Debiana
    (True, "kalendarz (1.5.0+ds-2) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    (True, "kalendarz (2:1.5.0~ds1-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    # wpis dzień po wydaniu; w strefie na wschód to wciąż dzień wydania w UTC
    (True, "kalendarz (1.5.0-1) unstable; urgency=medium", "Fri, 18 Dec 2026 09:00:00 +0000"),
    (True, "kalendarz (1.5.0-1) unstable; urgency=medium", "Fri, 18 Dec 2026 00:30:00 +0100"),
    # inna wersja wydania, także taka, która zawiera tę
    (False, "kalendarz (1.5.1-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    (False, "kalendarz (11.5.0-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    (False, "kalendarz (1:1.5.0.1-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    # bez rewizji Debiana (pakiet natywny) albo z inną nazwą pakietu
    (False, "kalendarz (1.5.0) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    (False, "kalenda (1.5.0-1) unstable; urgency=medium", "Thu, 17 Dec 2026 15:00:00 +0000"),
    # wpis z dnia przed wydaniem, też gdy to w UTC dzień wcześniej
    (False, "kalendarz (1.5.0-1) unstable; urgency=medium", "Wed, 16 Dec 2026 23:59:59 +0000"),
    (False, "kalendarz (1.5.0-1) unstable; urgency=medium", "Thu, 17 Dec 2026 00:30:00 +0100"),
    # data, której nie da się przeczytać
    (False, "kalendarz (1.5.0-1) unstable; urgency=medium", "jutro"),
]


def wersja(zrodla, wersja_projektu, strona):
    for przyjety, naglowek, data_podpisu in PRZYPADKI_WPISU:
        opis = blad_wpisu(naglowek, f" -- Ktoś <ktos@example.org>  {data_podpisu}", "1.5.0", "2026-12-17")
        if (opis is None) != przyjety:
            nie(f"sprawdzenie debian/changelog: „{naglowek}” z {data_podpisu} przyjęte: {opis is None},"
                f" oczekiwano {przyjety} ({opis})")
    print("sprawdzenie debian/changelog: przypadki z tabeli przyjęte i odrzucone jak trzeba")

    with open(os.path.join(zrodla, "NEWS"), encoding="utf-8") as plik:
        wersja_news, data = wydanie_w_news(plik.read(), wersja_projektu)
    if wersja_news != wersja_projektu:
        nie(f"najnowsze wydanie w NEWS to {wersja_news}, a project() w CMakeLists.txt ma {wersja_projektu}")
    with open(strona, encoding="utf-8") as plik:
        th = next((linia for linia in plik if linia.startswith(".TH ")), None)
    if th is None:
        nie(f"{strona}: brak .TH")
    if not th.startswith(f'.TH KALENDARZ 1 "{data}" "kalendarz {wersja_projektu}" '):
        nie(f"{strona}: „{th.rstrip()}”, a wydanie to {wersja_projektu} z {data} (NEWS)")
    print(f"wersja {wersja_projektu} z {data} w project(), NEWS i na stronie podręcznika")

    changelog = os.path.join(zrodla, "debian", "changelog")
    if not os.path.exists(changelog):
        print("bez debian/changelog (archiwum wydania): pakietu nie ma czego porównać")
        return
    with open(changelog, encoding="utf-8") as plik:
        linie = plik.read().splitlines()
    podpis = next((linia for linia in linie if linia.startswith(" -- ")), None)
    if podpis is None:
        nie("debian/changelog: brak podpisu wpisu")
    opis = blad_wpisu(linie[0], podpis, wersja_projektu, data)
    if opis:
        nie(opis)
    print(f"debian/changelog: {wersja_projektu}, wpis nie przed {data}")


# Szerokości terminalu, przy których strona nie ma podzielonych słów.
SZEROKOSCI = [60, 80, 100]
# Angielskie wzorce podziału tną polskie słowa („wyp‐isuje”), a groff różnych
# wydań przywraca dzielenie w innych miejscach makr man: liczy się tylko to, co
# widać. Łącznik po literze na końcu linii to podzielone słowo; groff dzieli
# znakiem U+2010, ale zwykły '-', U+2011 (niełamiący) i miękki U+00AD po
# literze też by tak wyglądały.
PODZIAL = re.compile(r"[^\W\d_][-\u2010\u2011\u00ad]$", re.M)
# Znane złe i dobre końce linii: każdy rodzaj łącznika po literze (także
# polskiej) to podział; łącznik po spacji albo po cyfrze nie.
PODZIELONE = ["wyp-", "wyp\u2010", "wyp\u2011", "wyp\u00ad", "ż\u2010", "Ż-"]
NIEPODZIELONE = ["opcja -", "rok 2024-", "słowo"]


def podrecznik(_zrodla, _wersja, strona):
    zle = [k for k in PODZIELONE if not PODZIAL.search(k)] + [k for k in NIEPODZIELONE if PODZIAL.search(k)]
    if zle:
        nie(f"sprawdzenie podziałów myli się na {zle}")
    groff = shutil.which("groff") or brak_pakietu([("groff", "groff-base")])
    # Bajty z groff to UTF-8 niezależnie od locale tego procesu.
    wynik = uruchom([groff, "-K", "utf8", "-Tutf8", "-man", "-ww", "-z", strona], encoding="utf-8")
    if wynik.returncode != 0 or wynik.stdout or wynik.stderr:
        nie(f"groff -ww (wynik {wynik.returncode}):\n{wynik.stdout}{wynik.stderr}")
    print(f"bez ostrzeżeń: {strona}")
    bledy = []
    for szerokosc in SZEROKOSCI:
        # Tak jak man: -rLL i -rLT z szerokości terminalu; -P-cbou daje czysty
        # tekst bez pogrubień. Ostrzeżenia przy wąskich liniach (długie polecenia
        # w przykładach) sprawdza wyżej -ww przy szerokości domyślnej.
        wynik = uruchom([groff, "-K", "utf8", "-Tutf8", "-man", f"-rLL={szerokosc}n", f"-rLT={szerokosc}n",
                         "-P-cbou", strona], encoding="utf-8")
        if wynik.returncode != 0:
            nie(f"groff przy {szerokosc}n: wynik {wynik.returncode}: {wynik.stderr}")
        # Pusty wynik nie ma podziałów, ale niczego nie dowodzi.
        if "NAZWA" not in wynik.stdout:
            nie(f"groff przy {szerokosc}n nie wypisał strony (brak „NAZWA”)")
        linie = [f"{numer}:{linia}" for numer, linia in enumerate(wynik.stdout.splitlines(), 1)
                 if PODZIAL.search(linia)]
        if linie:
            bledy.append(f"słowa podzielone na końcu linii przy {szerokosc}n:\n" + "\n".join(linie))
    if bledy:
        nie("\n".join(bledy))
    print(f"bez dzielenia wyrazów przy szerokościach {', '.join(f'{s}n' for s in SZEROKOSCI)}: {strona}")


SPRAWDZENIA = {"wersja": wersja, "podrecznik": podrecznik}


def przygotuj(argumenty):
    """ŹRÓDŁA WERSJA STRONA NAZWA."""
    zrodla, wersja_projektu, strona, nazwa = argumenty[0], argumenty[1], argumenty[2], argumenty[3]
    return nazwa, (zrodla, wersja_projektu, strona)


if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__, przygotuj)
