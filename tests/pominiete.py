#!/usr/bin/env python3
"""Pominięte testy ostatniego przebiegu ctest, każdy z powodem.

Przy pominiętym teście (wynik 77) ctest pokazuje na konsoli tylko
„***Skipped”; powód to ostatnia linia wyjścia testu, zapisana w raporcie
JUnit (wyniki-testow.xml), który piszą presety testów. ctest woła ten skrypt
sam, przed testami i po nich (CTestCustom.cmake w katalogu budowania,
z tests/CMakeLists.txt), a CI czyta z niego listę pominięć.

Użycie: pominiete.py RAPORT                 linie „NAZWA: powód”; brak raportu to błąd
        pominiete.py --podsumowanie RAPORT  po testach: nagłówek i linie albo nic;
                                            zawsze wynik 0, bo ctest wziąłby inny za błąd
        pominiete.py --przed RAPORT         przed testami: znacznik RAPORT.przed; raport
                                            starszy od niego to raport innego przebiegu
"""

import os
import sys
import xml.etree.ElementTree as ET


def pominiete(raport):
    """[(nazwa testu, powód)] z raportu JUnit ctest."""
    wynik = []
    for przypadek in ET.parse(raport).getroot().iter("testcase"):
        if przypadek.find("skipped") is not None:
            wyjscie = (przypadek.findtext("system-out") or "").strip().splitlines()
            wynik.append((przypadek.get("name"), wyjscie[-1] if wyjscie else "(bez powodu)"))
    return wynik


def main(argumenty):
    # Raportu nie usuwamy: ctest woła te polecenia także przy -N i --print-labels,
    # a raport ostatniego przebiegu czyta potem CI.
    if len(argumenty) == 2 and argumenty[0] == "--przed":
        with open(argumenty[1] + ".przed", "w", encoding="utf-8"):
            pass
        return 0
    if len(argumenty) == 2 and argumenty[0] == "--podsumowanie":
        try:
            if os.stat(argumenty[1]).st_mtime < os.stat(argumenty[1] + ".przed").st_mtime:
                return 0  # raport innego przebiegu (ten był bez raportu JUnit)
        except FileNotFoundError:
            return 0  # ctest bez raportu JUnit (nie z presetu): powodów nie ma skąd wziąć
        try:
            lista = pominiete(argumenty[1])
        except (OSError, ET.ParseError) as blad:
            print(f"pominięte testy: nie da się przeczytać {argumenty[1]}: {blad}")
            return 0
        if lista:
            print(f"\nPominięte testy ({len(lista)}), każdy z powodem:")
            for nazwa, powod in lista:
                print(f"  {nazwa}: {powod}")
        return 0
    if len(argumenty) != 1 or argumenty[0].startswith("-"):
        print(__doc__.rsplit("Użycie: ", 1)[1], file=sys.stderr)
        return 2
    # Tu brak raportu to błąd: CI wzięłoby pustą listę za brak pominięć.
    try:
        lista = pominiete(argumenty[0])
    except (OSError, ET.ParseError) as blad:
        print(f"pominiete.py: nie da się przeczytać {argumenty[0]}: {blad}", file=sys.stderr)
        return 1
    for nazwa, powod in lista:
        print(f"{nazwa}: {powod}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
