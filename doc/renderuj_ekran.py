#!/usr/bin/python3
"""Rysuje zrzut ekranu terminala (tekst z sekwencjami SGR, jak z tmux
capture-pane -e) jako obraz PNG, czcionką DejaVu Sans Mono.

Użycie: renderuj_ekran.py EKRAN.txt OBRAZ.png
"""

import re
import sys

from PIL import Image, ImageDraw, ImageFont

# Paleta xterm; pogrubiony kolor podstawowy rysujemy jasnym, jak robi większość terminali.
PALETA = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0),
          (0, 0, 238), (205, 0, 205), (0, 205, 205), (229, 229, 229),
          (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0),
          (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
TLO = (24, 24, 24)
TEKST = (229, 229, 229)
CZCIONKA = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
CZCIONKA_POGRUBIONA = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
ROZMIAR = 16
MARGINES = 12


def komorki(linia, stan):
    """Dzieli linię na (znak, pogrubienie, kolor tekstu, kolor tła). tmux pisze
    tylko zmiany atrybutów, więc stan przechodzi z linii na linię."""
    pogrubienie, przod, tyl = stan
    wynik = []
    for kawalek in re.split(r"(\x1b\[[0-9;]*m)", linia):
        sgr = re.fullmatch(r"\x1b\[([0-9;]*)m", kawalek)
        if not sgr:
            for znak in kawalek:
                wynik.append((znak, pogrubienie, przod, tyl))
            continue
        for parametr in (int(p) if p else 0 for p in sgr.group(1).split(";")):
            if parametr == 0:
                pogrubienie, przod, tyl = False, None, None
            elif parametr == 1:
                pogrubienie = True
            elif parametr == 22:
                pogrubienie = False
            elif 30 <= parametr <= 37:
                przod = parametr - 30
            elif parametr == 39:
                przod = None
            elif 40 <= parametr <= 47:
                tyl = parametr - 40
            elif parametr == 49:
                tyl = None
            elif 90 <= parametr <= 97:
                przod = parametr - 90 + 8
            elif 100 <= parametr <= 107:
                tyl = parametr - 100 + 8
    return wynik, (pogrubienie, przod, tyl)


def main():
    with open(sys.argv[1], encoding="utf-8") as plik:
        linie = plik.read().rstrip("\n").split("\n")
    while linie and not linie[-1].strip():
        linie.pop()
    stan = (False, None, None)
    wiersze = []
    for linia in linie:
        wiersz, stan = komorki(linia, stan)
        wiersze.append(wiersz)
    zwykla = ImageFont.truetype(CZCIONKA, ROZMIAR)
    gruba = ImageFont.truetype(CZCIONKA_POGRUBIONA, ROZMIAR)
    szerokosc = round(zwykla.getlength("M"))
    wysokosc = round(ROZMIAR * 1.3)
    kolumny = max([80] + [len(wiersz) for wiersz in wiersze])
    obraz = Image.new("RGB", (2 * MARGINES + kolumny * szerokosc,
                              2 * MARGINES + len(wiersze) * wysokosc), TLO)
    rysunek = ImageDraw.Draw(obraz)
    for numer, wiersz in enumerate(wiersze):
        y = MARGINES + numer * wysokosc
        for kolumna, (znak, pogrubienie, przod, tyl) in enumerate(wiersz):
            x = MARGINES + kolumna * szerokosc
            if tyl is not None:
                rysunek.rectangle([x, y, x + szerokosc - 1, y + wysokosc - 1], fill=PALETA[tyl])
            if przod is None:
                kolor = TEKST
            else:
                kolor = PALETA[przod + 8 if pogrubienie and przod < 8 else przod]
            rysunek.text((x, y + 2), znak, font=gruba if pogrubienie else zwykla, fill=kolor)
    obraz.save(sys.argv[2])


if __name__ == "__main__":
    main()
