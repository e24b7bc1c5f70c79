#!/usr/bin/python3
"""Rysuje zrzut ekranu terminala (tekst z sekwencjami SGR, jak doc/kalendarz.ekran)
jako obraz PNG, czcionką DejaVu Sans Mono. Obraz niesie skrót SHA-256 ekranu
(pole tekstowe PNG KLUCZ_SKROTU): test dokumentacja.zrzut_ekranu sprawdza nim,
że obraz jest narysowany z zapisanego ekranu.

Użycie: renderuj_ekran.py EKRAN OBRAZ.png
        renderuj_ekran.py --aktualny EKRAN OBRAZ.png   (wynik 0: obraz z tego ekranu)
"""

import hashlib
import re
import struct
import sys

KLUCZ_SKROTU = "ekran-sha256"


def skrot_w_obrazie(sciezka):
    """Skrót ekranu zapisany w obrazie PNG (pole tEXt KLUCZ_SKROTU) albo None."""
    with open(sciezka, "rb") as plik:
        dane = plik.read()
    if dane[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pozycja = 8
    while pozycja + 8 <= len(dane):
        dlugosc, rodzaj = struct.unpack(">I4s", dane[pozycja:pozycja + 8])
        klucz, _, wartosc = dane[pozycja + 8:pozycja + 8 + dlugosc].partition(b"\0")
        pozycja += 12 + dlugosc
        if rodzaj == b"tEXt" and klucz == KLUCZ_SKROTU.encode():
            return wartosc.decode("latin-1")
    return None


def skrot(ekran):
    return hashlib.sha256(ekran).hexdigest()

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
    """Dzieli linię na (znak, pogrubienie, kolor tekstu, kolor tła). Atrybuty
    zostają do następnej zmiany, więc stan przechodzi z linii na linię."""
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
    # Dopiero tutaj: test bierze z tego pliku KLUCZ_SKROTU bez python3-pil.
    from PIL import Image, ImageDraw, ImageFont  # pylint: disable=import-outside-toplevel
    from PIL.PngImagePlugin import PngInfo  # pylint: disable=import-outside-toplevel

    with open(sys.argv[1], "rb") as plik:
        dane = plik.read()
    linie = dane.decode().rstrip("\n").split("\n")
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
    opis = PngInfo()
    opis.add_text(KLUCZ_SKROTU, skrot(dane))
    obraz.save(sys.argv[2], pnginfo=opis)


if __name__ == "__main__":
    if sys.argv[1] == "--aktualny":
        with open(sys.argv[2], "rb") as zapisany:
            sys.exit(0 if skrot_w_obrazie(sys.argv[3]) == skrot(zapisany.read()) else 1)
    main()
