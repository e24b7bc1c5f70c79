#!/usr/bin/env python3
"""Lista zmian w formacie Debiana z pliku NEWS.

Każde wydanie „* WERSJA (RRRR-MM-DD)” staje się wpisem; punkty „- …” i akapity
są przełamane na nowo, bo Debian chce linii do 80 znaków, a wcięcie je wydłuża.
Z --czas wypisuje tylko czas najnowszego wpisu (SOURCE_DATE_EPOCH), jak dpkg
bierze go z debian/changelog.

Użycie: changelog_z_news.py NEWS PAKIET OPIEKUN WYJŚCIE
        changelog_z_news.py --czas NEWS
"""
import datetime
import email.utils
import re
import sys
import textwrap

WYDANIE = re.compile(r"\* (\S+) \((\d{4}-\d{2}-\d{2})\)")


def lam(akapit, poczatek, wciecie):
    # Szerokość w bajtach UTF-8 (latin-1 robi z każdego bajtu jeden znak):
    # z polskimi literami linia bywa krótsza, ale nigdy dłuższa niż 80 znaków.
    bajty = " ".join(akapit).encode().decode("latin-1")
    linie = textwrap.wrap(bajty, 80, initial_indent=poczatek, subsequent_indent=wciecie,
                          break_long_words=False, break_on_hyphens=False)
    return [linia.encode("latin-1").decode() for linia in linie]


def wydania(sciezka):
    """Lista (wersja, czas, linie treści), od najnowszego."""
    wynik = []
    with open(sciezka, encoding="utf-8") as plik:
        news = plik.read()
    for linia in news.splitlines():
        dopasowanie = WYDANIE.fullmatch(linia)
        if dopasowanie:
            wynik.append((dopasowanie[1], dopasowanie[2], []))
        elif wynik:
            wynik[-1][2].append(linia)
    if not wynik:
        sys.exit(f"{sciezka}: brak wydania w postaci „* WERSJA (RRRR-MM-DD)”")
    # NEWS podaje tylko dzień, a Debian chce, by każdy wpis był późniejszy od
    # poprzedniego: wydanie dostaje tyle minut po północy, ile starszych wydań
    # ma ten sam dzień.
    return [(wersja, datetime.datetime.fromisoformat(dzien + "T00:00:00+00:00")
             + datetime.timedelta(minutes=sum(d == dzien for _, d, _ in wynik[i + 1:])), tresc)
            for i, (wersja, dzien, tresc) in enumerate(wynik)]


def tresc_wpisu(linie):
    wynik, akapit, wciecia = [], [], None
    def zamknij():
        if akapit:
            wynik.extend(lam(akapit, *wciecia))
            akapit.clear()
    for linia in linie:
        if not linia.strip():
            zamknij()
            if wynik and wynik[-1]:
                wynik.append("")
        elif linia.startswith("- "):
            zamknij()
            akapit.append(linia[2:])
            wciecia = ("  * ", "    ")
        else:
            if not akapit:
                wciecia = ("  ", "  ")
            akapit.append(linia.strip())
    zamknij()
    while wynik and not wynik[-1]:
        wynik.pop()
    return wynik


def main():
    if sys.argv[1] == "--czas":
        print(int(wydania(sys.argv[2])[0][1].timestamp()))
        return
    news, pakiet, opiekun, wyjscie = sys.argv[1:]
    wpisy = [f"{pakiet} ({wersja}) unstable; urgency=medium\n\n"
             + "".join(linia + "\n" for linia in tresc_wpisu(tresc))
             + f"\n -- {opiekun}  {email.utils.format_datetime(czas)}\n"
             for wersja, czas, tresc in wydania(news)]
    with open(wyjscie, "w", encoding="utf-8") as plik:
        plik.write("\n".join(wpisy))


main()
