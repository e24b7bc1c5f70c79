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
        pominiete.py --przed RAPORT         przed testami: usuwa stary raport, więc
                                            przebieg bez raportu nie pokaże cudzych pominięć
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
    if len(argumenty) == 2 and argumenty[0] == "--przed":
        try:
            os.remove(argumenty[1])
        except FileNotFoundError:
            pass
        return 0
    if len(argumenty) == 2 and argumenty[0] == "--podsumowanie":
        if not os.path.exists(argumenty[1]):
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
    for nazwa, powod in pominiete(argumenty[0]):
        print(f"{nazwa}: {powod}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
