#!/usr/bin/env python3
"""Czy to, co README i strona podręcznika pokazują o programie, zgadza się z programem.

zakresy: każde pole z tabel zakresów README.md i doc/kalendarz.1.in program
  przyjmuje na obu granicach i odrzuca tuż za każdą; obie tabele mają
  dokładnie pola programu.
zrzut_ekranu: ekran z doc/kalendarz.ekran to dokładnie ten, który program
  pokazuje (doc/ekran.py), a doc/kalendarz.png jest narysowany z tego ekranu.

Użycie: dokumentacja.py --lista
        dokumentacja.py KATALOG_ZRODEL NAZWA_SPRAWDZENIA PROGRAM [EMULATOR...]
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "doc"))

import ekran  # noqa: E402
from renderuj_ekran import skrot, skrot_w_obrazie  # noqa: E402
from odpornosc import opis_roznicy, uruchom  # noqa: E402
from teksty import POLA  # noqa: E402

# Plik, opis tabeli i wiersz tabeli: (nazwa pola, najmniej, najwięcej).
TABELE = [
    ("README.md", "tabela zakresów", re.compile(r"^\| *(\w+) *\| *(\d+)–(\d+) *\|$", re.M)),
    ("doc/kalendarz.1.in", "lista zakresów pól", re.compile(r"^\.B (\w+)\nod (\d+) do (\d+)$", re.M)),
]


def przyjmuje(polecenie, numer, wartosc):
    """Czy program przyjmuje wartość jako pole o tym numerze: pytanie o nie
    pada raz, a nie znowu po komunikacie. Wcześniejsze pola dostają swoje
    najmniejsze wartości, potem wejście się kończy."""
    wejscie = b"A\n" + b"".join(b"%d\n" % pole.najmniej for pole in POLA[:numer]) + b"%d\n" % wartosc
    wynik, wyjscie = uruchom(polecenie, wejscie)
    if wynik != 0:
        sys.exit(f"{POLA[numer].nazwa} {wartosc}: wynik programu {wynik}, oczekiwano 0")
    ile = wyjscie.count(POLA[numer].pytanie)
    if ile == 0:
        sys.exit(f"{POLA[numer].nazwa} {wartosc}: program nie zapytał o pole: {wyjscie!r}")
    return ile == 1


def zakresy(zrodla, polecenie):
    nazwy = [pole.nazwa for pole in POLA]
    bledy = []
    for plik, opis, wiersz in TABELE:
        with open(os.path.join(zrodla, plik), encoding="utf-8") as tekst:
            tabela = {nazwa: (int(od), int(do)) for nazwa, od, do in wiersz.findall(tekst.read())}
        if sorted(tabela) != sorted(nazwy):
            bledy.append(f"{plik}, {opis}: pola {sorted(tabela)}, a program pyta o {sorted(nazwy)}")
            continue
        for numer, nazwa in enumerate(nazwy):
            od, do = tabela[nazwa]
            for wartosc in (od - 1, od, do, do + 1):
                w_tabeli = od <= wartosc <= do
                if przyjmuje(polecenie, numer, wartosc) != w_tabeli:
                    czyni = "odrzuca" if w_tabeli else "przyjmuje"
                    bledy.append(f"{plik}, {opis}: {nazwa} {od}–{do}, a program {czyni} {wartosc}")
    if bledy:
        sys.exit("\n".join(bledy))


def zrzut_ekranu(zrodla, polecenie):
    zapisany_plik = os.path.join(zrodla, "doc", "kalendarz.ekran")
    with open(zapisany_plik, "rb") as plik:
        zapisany = plik.read()
    pokazany = ekran.ekran(polecenie)
    if pokazany != zapisany:
        sys.exit(opis_roznicy("doc/kalendarz.ekran a ekran programu", zapisany, pokazany)
                 + "\nnowy ekran i obraz: doc/zrzut_ekranu.sh")
    w_obrazie = skrot_w_obrazie(os.path.join(zrodla, "doc", "kalendarz.png"))
    if w_obrazie != skrot(zapisany):
        sys.exit(f"doc/kalendarz.png narysowany z innego ekranu (skrót {w_obrazie}) niż doc/kalendarz.ekran;"
                 " nowy obraz: doc/zrzut_ekranu.sh")


SPRAWDZENIA = {"zakresy": zakresy, "zrzut_ekranu": zrzut_ekranu}

if __name__ == "__main__":
    if sys.argv[1:] == ["--lista"]:
        print("\n".join(SPRAWDZENIA))
        sys.exit(0)
    zrodla, nazwa, program, emulator_w_poleceniu = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    SPRAWDZENIA[nazwa](zrodla, [*emulator_w_poleceniu, program])
