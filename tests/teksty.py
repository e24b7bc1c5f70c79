"""Teksty wyjścia kalendarza i zakresy pól, wspólne dla testów w Pythonie
i benchmarku, wczytane z src/teksty.h: program i testy mają jedno źródło.

Plik zna tylko tyle C++, ile src/teksty.h używa: definicje constexpr,
literały tekstowe (także sklejane), liczby, nawiasy z polami .nazwa = wartość.
Czego nie zna, zgłasza błędem, zamiast zgadywać.
"""

import collections
import os
import re

ZRODLO = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src", "teksty.h")

_ZNAKI = re.compile(rb"""
    (?P<komentarz>//[^\n]*|/\*.*?\*/)
  | (?P<tekst>"(?:\\.|[^"\\\n])*")
  | (?P<liczba>-?[0-9]+)
  | (?P<slowo>[A-Za-z_][A-Za-z_0-9:]*)
  | (?P<znak>[=;{},.<>])
  | (?P<odstep>\s+)
  | (?P<dyrektywa>\#[^\n]*)
""", re.VERBOSE | re.DOTALL)
_ZNACZENIA = {b"n": b"\n", b"t": b"\t", b"\\": b"\\", b'"': b'"', b"'": b"'"}


def _literal(tekst):
    """Bajty literału C++ (bez cudzysłowów): \\n, \\t, \\\\, \\", ósemkowe, \\x."""
    def zamien(dopasowanie):
        sekwencja = dopasowanie.group(1)
        if sekwencja[:1] in _ZNACZENIA:
            return _ZNACZENIA[sekwencja[:1]]
        if sekwencja[:1] == b"x":
            return bytes([int(sekwencja[1:], 16)])
        if sekwencja[:1].isdigit():
            return bytes([int(sekwencja, 8)])
        raise ValueError(f"{ZRODLO}: nieznana sekwencja \\{sekwencja.decode()}")
    return re.sub(rb"\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.)", zamien, tekst[1:-1])


def _znaki(zrodlo):
    pozycja = 0
    while pozycja < len(zrodlo):
        dopasowanie = _ZNAKI.match(zrodlo, pozycja)
        if not dopasowanie:
            raise ValueError(f"{ZRODLO}: nieznany znak w bajcie {pozycja}: {zrodlo[pozycja:pozycja + 20]!r}")
        pozycja = dopasowanie.end()
        rodzaj = dopasowanie.lastgroup
        if rodzaj not in ("komentarz", "odstep", "dyrektywa"):
            yield rodzaj, dopasowanie.group()


def _wartosc(znaki, koniec):
    """Jedna wartość: sklejone literały, liczba albo nawiasy; znaki[0] to jej początek."""
    rodzaj, tekst = znaki.pop(0)
    if rodzaj == "tekst":
        wynik = _literal(tekst)
        while znaki[0][0] == "tekst":
            wynik += _literal(znaki.pop(0)[1])
        return wynik
    if rodzaj == "liczba":
        return int(tekst)
    if tekst == b"{":
        return _nawiasy(znaki)
    raise ValueError(f"{ZRODLO}: oczekiwano wartości przed {koniec!r}, jest {tekst!r}")


def _nawiasy(znaki):
    """{.pole = wartość, ...} jako słownik albo {wartość, ...} jako lista."""
    pola, lista = {}, []
    while znaki[0][1] != b"}":
        if znaki[0][1] == b".":
            nazwa = znaki[1][1].decode()
            del znaki[:3]  # . nazwa =
            pola[nazwa] = _wartosc(znaki, "}")
        else:
            lista.append(_wartosc(znaki, "}"))
        if znaki[0][1] == b",":
            znaki.pop(0)
    znaki.pop(0)
    return pola or lista


def wczytaj(sciezka=ZRODLO):
    """Słownik nazwa -> wartość każdej definicji constexpr z pliku."""
    with open(sciezka, "rb") as plik:
        znaki = list(_znaki(plik.read()))
    definicje = {}
    while znaki:
        if znaki.pop(0)[1] != b"constexpr":
            continue
        # Typ (także z <...>) kończy się nazwą tuż przed = albo {.
        glebokosc = 0
        while glebokosc or znaki[1][1] not in (b"=", b"{"):
            glebokosc += {b"<": 1, b">": -1}.get(znaki.pop(0)[1], 0)
        nazwa = znaki.pop(0)[1].decode()
        if znaki[0][1] == b"=":
            znaki.pop(0)
        definicje[nazwa] = _wartosc(znaki, ";")
        if znaki.pop(0)[1] != b";":
            raise ValueError(f"{ZRODLO}: po definicji {nazwa} brak średnika")
    return definicje


Pole = collections.namedtuple("Pole", "nazwa pytanie to_nie_liczba poza_zakresem najmniej najwiecej")

_T = wczytaj()
TYTUL = _T["tytul"] + b"\n\n" + _T["wprowadzanie"] + b"\n"
PYTANIE_NAZWA = _T["pytanieNazwa"]
# Pola w kolejności pytań; nazwa to pytanie bez dwukropka, jak w tabelach README i podręcznika.


def pola(definicje):
    """Pola z definicji wczytaj(): także z innej wersji src/teksty.h."""
    return [Pole(p["pytanie"].decode().rstrip(": "), p["pytanie"], p["toNieLiczba"], p["pozaZakresem"],
                 p["najmniej"], p["najwiecej"])
            for nazwa, p in definicje.items() if nazwa.startswith("pole")]


POLA = pola(_T)
DZIEN, MIESIAC, ROK, GODZINA, MINUTA = POLA
PYTANIA = PYTANIE_NAZWA + b"".join(pole.pytanie for pole in POLA) + b"\n"
DALEJ = _T["pytanieDalej"]
POKAZAC = _T["pytaniePokazac"]
ODPOWIEDZI_TAK = _T["odpowiedziTak"]
NAGLOWEK = _T["naglowek"]
ZAMKNIECIE = _T["zamkniecie"] + b"\n"
BLAD_ODCZYTU = _T["bladOdczytu"]
BLAD_ZAPISU = _T["bladZapisu"]
BRAK_PAMIECI = _T["brakPamieci"]


def czesci_bloku(nazwa, data, czas):
    """Żółty blok jednego wydarzenia na liście, w kawałkach: nazwa bywa
    dziesiątkami MB, a każde sklejenie kopiuje ją od nowa."""
    return [b"\n", _T["kolorWydarzenia"], b"\n", nazwa, b"\n", data, b"\n", czas, _T["bezKoloru"], b"\n"]


def blok(nazwa, data, czas):
    """Żółty blok jednego wydarzenia na liście."""
    return b"".join(czesci_bloku(nazwa, data, czas))


def w_zakresie(pole, i):
    """i-ta z kolei wartość z zakresu pola, po kolei i w kółko."""
    return pole.najmniej + i % (pole.najwiecej - pole.najmniej + 1)


def wiele_wydarzen(n):
    """Wejście z n wydarzeniami (nazwy do 15 bajtów) i listą na końcu oraz
    dokładne wyjście, jakie program ma dla niego napisać."""
    wejscie, wyjscie, lista = [], [TYTUL], [NAGLOWEK]
    for i in range(n):
        nazwa = b"Wydarz. %07d" % i
        d, m, r, g, mi = (w_zakresie(pole, i) for pole in POLA)
        dalej = b"t" if i < n - 1 else b"n"
        wejscie.append(b"%s\n%d\n%d\n%d\n%d\n%d\n%s\n" % (nazwa, d, m, r, g, mi, dalej))
        wyjscie += [PYTANIA, DALEJ]
        lista.append(blok(nazwa, b"%d.%d.%d" % (d, m, r), b"%d:%d" % (g, mi)))
    wejscie.append(b"t\n\n")
    wyjscie += [POKAZAC] + lista + [ZAMKNIECIE]
    return b"".join(wejscie), b"".join(wyjscie)
