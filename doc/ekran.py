#!/usr/bin/env python3
"""Ekran, z którego jest narysowany doc/kalendarz.png: przebieg programu na
pseudoterminalu z echem, odpowiedź po odpowiedzi, aż do zamykającego pytania.
Każda odpowiedź idzie dopiero wtedy, gdy program czeka na nią w odczycie,
więc echo odpowiedzi stoi na ekranie tam, gdzie w prawdziwym terminalu.

Użycie: ekran.py PROGRAM [EMULATOR...]   (ekran na standardowe wyjście)
Zapisany ekran to doc/kalendarz.ekran; sprawdza go test dokumentacja.zrzut_ekranu,
a odświeża doc/zrzut_ekranu.sh.
"""

import os
import pty
import subprocess
import sys

KATALOG = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(KATALOG, os.pardir, "tests"))

import teksty  # noqa: E402
from wspolne import (czekaj_az_zablokowany, czekaj_na, czekaj_na_koniec, czytaj_do_konca, licznik_io,  # noqa: E402
                     w_tle, zawieszenie, zostalo)

# Odpowiedzi w kolejności pytań: dwie odrzucone (za duży dzień, rok słowami).
ODPOWIEDZI = [
    "Spotkanie zespołu", str(teksty.DZIEN.najwiecej + 1), "5", "3", "dwa tysiące", "2025", "9", "30", "t",
    "Obiad", "6", "3", "2025", "13", "0", "n",
    "t",
]


def ekran(polecenie):
    """Bajty ekranu (końce linii jako \\n) po ostatniej odpowiedzi, gdy program
    czeka na zamykający ENTER; potem ENTER i wynik programu musi być 0."""
    glowny, podrzedny = pty.openpty()
    proces = subprocess.Popen(polecenie, stdin=podrzedny, stdout=podrzedny, close_fds=True)
    os.close(podrzedny)
    zebrane = []
    czytelnik = w_tle(czytaj_do_konca, glowny, zebrane)
    for numer, odpowiedz in enumerate([*ODPOWIEDZI, ""]):
        # Czeka w odczycie dopiero po przeczytaniu poprzedniej odpowiedzi: to już
        # następny odczyt, a wszystko, co program miał przed nim napisać, jest napisane.
        czekaj_az_zablokowany(proces.pid, 0)
        przed = licznik_io(proces.pid, "rchar")
        bajty = odpowiedz.encode() + b"\n"
        os.write(glowny, bajty)
        if numer < len(ODPOWIEDZI):
            czekaj_na(lambda cel=przed + len(bajty): licznik_io(proces.pid, "rchar") >= cel,
                      "ekran: program nie przeczytał odpowiedzi")
    wynik = czekaj_na_koniec(proces, "ekran: po zamykającym ENTER")
    czytelnik.join(timeout=zostalo())
    if czytelnik.is_alive():
        zawieszenie("ekran: koniec wyjścia terminalu")
    os.close(glowny)
    if wynik != 0:
        sys.exit(f"ekran: wynik programu {wynik}, oczekiwano 0")
    calosc = b"".join(zebrane).replace(b"\r\n", b"\n")
    # Ostatnie jest echo zamykającego ENTER: na ekranie, z którego jest obraz, jeszcze go nie ma.
    if not calosc.endswith(teksty.ZAMKNIECIE + b"\n"):
        sys.exit(f"ekran: nie kończy się zamykającym pytaniem i echem ENTER: {calosc[-200:]!r}")
    return calosc[:-1]


if __name__ == "__main__":
    sys.stdout.buffer.write(ekran(sys.argv[1:]))
