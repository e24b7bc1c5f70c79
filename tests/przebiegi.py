#!/usr/bin/env python3
"""Zapisane przebiegi (tests/przebiegi): tabela celów, granice pól,
porównanie bajt po bajcie i kształt wyjścia. Jedno miejsce dla CMake (nazwy),
testów przebiegów (porownaj) i polecenia odświeżania (odswiez).

nazwy KATALOG: nazwy przypadków, po jednej w linii, albo błąd, gdy tabela
  cele ma linię złej postaci, przypadek opisany dwa razy, cel bez .in albo
  .in bez celu.
porownaj: program na wejściu przypadku, wynik 0, granice (kolumna GRANICE
  w cele) i całe wyjście bajt po bajcie; przy błędzie pierwsza linia to cel.
odswiez: nowe wyjścia wszystkich przypadków; zapisane tylko, gdy każdy
  przejdzie, a przypadek, który nie stoi na granicach zmienionego zakresu,
  zachowa kształt (pytania, odmowy, liczbę wydarzeń na liście).

Użycie: przebiegi.py nazwy KATALOG
        przebiegi.py porownaj PROGRAM PRZYPADEK.in PRZYPADEK.out [POLECENIE_OPAKOWUJĄCE...]
        przebiegi.py odswiez ŹRÓDŁA PROGRAM
"""

import collections
import difflib
import os
import re
import subprocess
import sys
import tempfile

import teksty
from wspolne import opis_roznicy, zostalo

Cel = collections.namedtuple("Cel", "granice opis")
LINIA_CELU = re.compile(r"^([a-z0-9_]+) +([^ ]+) +([^ ].*)$")


class BladTabeli(Exception):
    """Tabela celów nie zgadza się z przypadkami albo ma złą linię."""


def wczytaj_cele(katalog):
    """{nazwa: Cel} z KATALOG/cele, zgodne z plikami KATALOG/*.in."""
    spis = os.path.join(katalog, "cele")
    cele, bledy = {}, []
    with open(spis, encoding="utf-8") as plik:
        for numer, linia in enumerate(plik, 1):
            linia = linia.rstrip("\n")
            if linia.startswith("#") or not linia.strip():
                continue
            dopasowanie = LINIA_CELU.match(linia)
            if not dopasowanie:
                bledy.append(f"{spis}:{numer}: linia nie ma postaci „NAZWA GRANICE CEL”: {linia}")
                continue
            nazwa, granice, opis = dopasowanie.groups()
            if nazwa in cele:
                bledy.append(f"{spis}:{numer}: przebieg {nazwa} opisany dwa razy")
            cele[nazwa] = Cel(granice, opis)
    wejscia = {plik[:-3] for plik in os.listdir(katalog) if plik.endswith(".in")}
    bledy += [f"{katalog}/{nazwa}.in: brak celu przebiegu w {spis}; dopisz linię „{nazwa}  -  co ten"
              " przypadek sprawdza” (zamiast - pola, na których granicach stoi)"
              for nazwa in sorted(wejscia - set(cele))]
    bledy += [f"{spis}: cel bez przebiegu (brak {nazwa}.in)" for nazwa in sorted(set(cele) - wejscia)]
    if bledy:
        raise BladTabeli("\n".join(bledy))
    return cele


# ---- Teksty, po których czyta się wyjście ----

class Teksty:
    """Teksty, po których czyta się wyjście: z bieżącego albo dawnego src/teksty.h."""

    def __init__(self, definicje):
        self.pola = teksty.pola(definicje)
        self.pytania = [(definicje["pytanieNazwa"], "nazwa"), *((p.pytanie, p) for p in self.pola),
                        (definicje["pytanieDalej"], "następne?"), (definicje["pytaniePokazac"], "lista?")]
        self.kolor = definicje["kolorWydarzenia"]
        self.zamkniecie = definicje["zamkniecie"]


TERAZ = Teksty(teksty._T)  # pylint: disable=protected-access


# ---- Granice ----

def odpowiedzi_pol(tk, wejscie, wyjscie):
    """Pole -> [(liczba, jak program ją przyjął)] z wejścia i wyjścia.
    Każde pytanie czyta jedną linię wejścia; ostatnie pytanie nie ma po sobie
    następnego, więc o odpowiedzi na nie wyjście nic pewnego nie mówi."""
    linie = wejscie.split(b"\n")
    pytania = pytania_w(tk, wyjscie)
    odpowiedzi = {pole.nazwa: [] for pole in tk.pola}
    for k in range(min(len(pytania) - 1, len(linie))):
        (_, pole, reakcja), (_, po_nim, _) = pytania[k], pytania[k + 1]
        if not isinstance(pole, teksty.Pole) or not linie[k].isdigit():
            continue
        if reakcja.startswith(pole.poza_zakresem):
            jak = "odrzucona"
        elif pole.to_nie_liczba in reakcja or po_nim is pole:
            jak = "inaczej"
        else:
            jak = "przyjęta"
        odpowiedzi[pole.nazwa].append((int(linie[k]), jak))
    return odpowiedzi


def brak_granic(pole, rodzaj, dane):
    """Czego z granic pola (rodzaj "" albo "2^32") brak w odpowiedziach dane."""
    if rodzaj == "2^32":
        # Liczba, która przycięta do 32 bitów byłaby górną granicą.
        if any(jak == "odrzucona" and liczba > 2**31 - 1 and liczba % 2**32 == pole.najwiecej
               for liczba, jak in dane):
            return []
        return [f"najwiecej + k·2^32 (np. {pole.najwiecej + 2**32}) odrzucona"]
    wymagane = [(pole.najmniej, "przyjęta"), (pole.najwiecej, "przyjęta"), (pole.najwiecej + 1, "odrzucona")]
    # Poniżej zera każda odpowiedź to już nie liczba naturalna (nie_liczby).
    if pole.najmniej > 0:
        wymagane.append((pole.najmniej - 1, "odrzucona"))
    return [f"{liczba} {jak}" for liczba, jak in wymagane if (liczba, jak) not in dane]


def bledy_granic(granice, wejscie, wyjscie):
    """Opisy granic z kolumny GRANICE, których wyjście programu nie dotyka."""
    if granice == "-":
        return []
    po_nazwie = {pole.nazwa: pole for pole in TERAZ.pola}
    odpowiedzi = odpowiedzi_pol(TERAZ, wejscie, wyjscie)
    bledy = []
    for znacznik in granice.split(","):
        nazwa, _, rodzaj = znacznik.partition("+")
        pole = po_nazwie.get(nazwa)
        if pole is None or rodzaj not in ("", "2^32"):
            bledy.append(f"nieznany znacznik granic {znacznik!r}; pola: {', '.join(po_nazwie)}")
            continue
        brak = brak_granic(pole, rodzaj, odpowiedzi[nazwa])
        if brak:
            dostal = ", ".join(f"{liczba} {jak}" for liczba, jak in odpowiedzi[nazwa]) or "żadnej liczby"
            bledy.append(f"granice pola {nazwa} ({pole.najmniej}–{pole.najwiecej} w src/teksty.h): brak"
                         f" odpowiedzi {'; '.join(brak)} (odpowiedzi na „{pole.pytanie.decode()}”: {dostal})")
    return bledy


def pola_granic(granice):
    return set() if granice == "-" else {znacznik.partition("+")[0] for znacznik in granice.split(",")}


# ---- Kształt wyjścia ----

def pytania_w(tk, wyjscie):
    """[(pozycja, pytanie: Pole albo nazwa, tekst za pytaniem do następnego)]
    po kolei. Za pytaniem o listę są już nazwy wydarzeń, w których tekst
    pytania może stać, więc tam szukanie się kończy."""
    znalezione, pozycja = [], 0
    while True:
        trafienia = [(wyjscie.find(tekst, pozycja), tekst, co) for tekst, co in tk.pytania]
        trafienia = [t for t in trafienia if t[0] >= 0]
        if not trafienia:
            break
        i, tekst, co = min(trafienia, key=lambda t: t[0])
        znalezione.append([i, co, i + len(tekst)])
        pozycja = i + len(tekst)
        if co == "lista?":
            break
    wynik = []
    for k, (i, co, koniec) in enumerate(znalezione):
        nastepny = znalezione[k + 1][0] if k + 1 < len(znalezione) else len(wyjscie)
        wynik.append((i, co, wyjscie[koniec:nastepny]))
    return wynik


def ksztalt(tk, wyjscie):
    """To, co wyjście pokazuje, bez brzmienia tekstów: pytania po kolei, przy
    polach rodzaj odmowy, potem liczba wydarzeń na liście i zamknięcie."""
    kroki = []
    for _, co, reakcja in pytania_w(tk, wyjscie):
        if isinstance(co, teksty.Pole):
            if reakcja.startswith(co.poza_zakresem):
                kroki.append(f"{co.nazwa}: odmowa spoza zakresu")
            elif co.to_nie_liczba in reakcja:
                kroki.append(f"{co.nazwa}: odmowa „to nie liczba”")
            else:
                kroki.append(co.nazwa)
        else:
            kroki.append(co)
    if kroki and kroki[-1] == "lista?":
        lista = wyjscie[wyjscie.rfind(tk.pytania[-1][0]):]
        kroki.append(f"wydarzeń na liście: {lista.count(tk.kolor)}")
    if tk.zamkniecie in wyjscie:
        kroki.append("zamknięcie")
    return kroki


def opis_zmiany_ksztaltu(stary, nowy):
    """Pierwsze miejsca, w których kształt się zmienił, po ludzku."""
    opisy = []
    for rodzaj, a1, a2, b1, b2 in difflib.SequenceMatcher(a=stary, b=nowy, autojunk=False).get_opcodes():
        if rodzaj == "equal":
            continue
        bylo = ", ".join(stary[a1:a2]) or "nic"
        jest = ", ".join(nowy[b1:b2]) or "nic"
        opisy.append(f"po kroku {a1}: było {bylo}; jest {jest}")
        if len(opisy) == 3:
            opisy.append("…")
            break
    return "; ".join(opisy)


# ---- Porównanie jednego przypadku ----

def uruchom_program(polecenie, wejscie):
    with open(wejscie, "rb") as plik:
        wynik = subprocess.run(polecenie, stdin=plik, capture_output=True, timeout=zostalo(), check=False)
    return wynik.returncode, wynik.stdout


def roznica(nazwa, oczekiwane, otrzymane):
    """Pierwszy różny bajt (opis_roznicy) i czytelny diff (ESC jako \\033)."""
    def linie(bajty):
        return bajty.decode("utf-8", "backslashreplace").replace("\x1b", "\\033").splitlines(keepends=True)
    diff = "".join(difflib.unified_diff(linie(oczekiwane), linie(otrzymane), "oczekiwane", "otrzymane"))
    return opis_roznicy(nazwa, oczekiwane, otrzymane) + "\n" + diff


def bledy_przypadku(cel, wejscie, wynik, otrzymane, oczekiwane):
    """Opisy błędów jednego przypadku (pusta lista: przeszedł)."""
    bledy = []
    if wynik != 0:
        bledy.append(f"wynik programu: {wynik}, oczekiwano 0")
    with open(wejscie, "rb") as plik:
        granice = bledy_granic(cel.granice, plik.read(), otrzymane)
    if granice:
        bledy += granice
        bledy.append(f"przypadek granic przestał ich dotykać: popraw {wejscie} pod nowy zakres, nie tylko wyjście")
    if oczekiwane is not None and oczekiwane != otrzymane:
        bledy.append(roznica(os.path.basename(wejscie)[:-3] + ".out", oczekiwane, otrzymane))
    return bledy


# Druga kopia porównania: tests/porownaj.sh, dla autopkgtest bez Pythona.
def porownaj(program, wejscie, oczekiwane_plik, *opakowanie):
    nazwa = os.path.basename(wejscie)[:-3]
    cel = wczytaj_cele(os.path.dirname(os.path.abspath(wejscie)))[nazwa]
    wynik, otrzymane = uruchom_program([*opakowanie, program], wejscie)
    with open(oczekiwane_plik, "rb") as plik:
        oczekiwane = plik.read()
    bledy = bledy_przypadku(cel, wejscie, wynik, otrzymane, oczekiwane)
    if bledy:
        print(f"przebieg {nazwa}: {cel.opis}")
        print("\n".join(bledy))
        return 1
    print(f"przebieg {nazwa}: zgodny bajt po bajcie")
    return 0


# ---- Odświeżanie ----

def git(zrodla, *argumenty):
    wynik = subprocess.run(["git", "-C", zrodla, *argumenty], capture_output=True, timeout=zostalo(), check=False)
    return wynik.stdout if wynik.returncode == 0 else None


def zapisane(zrodla, nazwa):
    """(wejście, wyjście, teksty) z commitu, w którym wyjście przypadku
    ostatnio się zmieniło, albo None: przypadek nowy. Zawsze z historii, nie
    z drzewa: drugie odświeżanie przed commitem porównuje z tym samym."""
    sciezka = f"tests/przebiegi/{nazwa}.out"
    commit = (git(zrodla, "log", "-1", "--format=%H", "--", sciezka) or b"").strip().decode()
    if not commit:
        return None
    wejscie = git(zrodla, "show", f"{commit}:tests/przebiegi/{nazwa}.in")
    wyjscie = git(zrodla, "show", f"{commit}:{sciezka}")
    # Teksty sprzed src/teksty.h były w innym pliku, ale dawały te same bajty co w HEAD.
    naglowek = git(zrodla, "show", f"{commit}:src/teksty.h") or git(zrodla, "show", "HEAD:src/teksty.h")
    if None in (wejscie, wyjscie, naglowek):
        return None
    with tempfile.NamedTemporaryFile(suffix=".h") as plik:
        plik.write(naglowek)
        plik.flush()
        return wejscie, wyjscie, Teksty(teksty.wczytaj(plik.name))


def zmienione_zakresy(dawne, obecne):
    return {p.nazwa for p in obecne.pola} - {
        p.nazwa for p in obecne.pola for d in dawne.pola
        if d.nazwa == p.nazwa and (d.najmniej, d.najwiecej) == (p.najmniej, p.najwiecej)}


def odswiez(zrodla, program):
    """Nowe wyjścia przypadków w tests/przebiegi, gdy wszystkie przechodzą;
    wypisuje zmienione pliki. Odmowy wszystkie naraz, a wtedy nic nie zmienia."""
    katalog = os.path.join(zrodla, "tests", "przebiegi")
    cele = wczytaj_cele(katalog)
    if git(zrodla, "rev-parse", "--verify", "HEAD") is None:
        print(f"odświeżanie: {zrodla} bez historii git, a bez niej nie widać, co zapisane wyjścia pokazywały;"
              " nic nie zmienione", file=sys.stderr)
        return 1
    nowe, odmowy = {}, []
    for nazwa, cel in sorted(cele.items()):
        wejscie = os.path.join(katalog, f"{nazwa}.in")
        wynik, otrzymane = uruchom_program([program], wejscie)
        bledy = bledy_przypadku(cel, wejscie, wynik, otrzymane, None)
        dawny = zapisane(zrodla, nazwa)
        with open(wejscie, "rb") as plik:
            to_samo_wejscie = dawny is not None and dawny[0] == plik.read()
        if to_samo_wejscie:
            _, stare, dawne_teksty = dawny
            stary, nowy = ksztalt(dawne_teksty, stare), ksztalt(TERAZ, otrzymane)
            # Zmieniony zakres wolno widać tylko w przypadku, który stoi na jego granicach.
            zakresy = zmienione_zakresy(dawne_teksty, TERAZ)
            if stary != nowy and not (zakresy and zakresy <= pola_granic(cel.granice)):
                powod = (f"zmieniony zakres pól {', '.join(sorted(zakresy))}, a przypadek nie stoi na ich granicach"
                         if zakresy else "zakresy bez zmian, a zmienił się nie tylko tekst")
                bledy.append(f"inny kształt wyjścia ({powod}): {opis_zmiany_ksztaltu(stary, nowy)};"
                             f" przesuń {wejscie} z dawnych granic, żeby pokazywał to samo co przedtem")
        if bledy:
            odmowy.append(f"{nazwa}: " + "\n  ".join(bledy))
        nowe[nazwa] = otrzymane
    if odmowy:
        print("\n".join(odmowy), file=sys.stderr)
        print(f"odświeżanie: przypadki odrzucone ({len(odmowy)}): "
              f"{', '.join(o.split(':', 1)[0] for o in odmowy)}; nic nie zmienione", file=sys.stderr)
        return 1
    zmienione = 0
    for nazwa, tresc in nowe.items():
        sciezka = os.path.join(katalog, f"{nazwa}.out")
        with open(sciezka, "rb") as plik:
            if plik.read() == tresc:
                continue
        with open(sciezka, "wb") as plik:
            plik.write(tresc)
        print(f"zmienione: tests/przebiegi/{nazwa}.out")
        zmienione += 1
    print(f"przebiegi: zmienionych plików {zmienione}")
    return 0


def main(argumenty):
    try:
        if argumenty[:1] == ["nazwy"] and len(argumenty) == 2:
            print("\n".join(sorted(wczytaj_cele(argumenty[1]))))
            return 0
        if argumenty[:1] == ["porownaj"] and len(argumenty) >= 4:
            return porownaj(*argumenty[1:])
        if argumenty[:1] == ["odswiez"] and len(argumenty) == 3:
            return odswiez(*argumenty[1:])
    except BladTabeli as blad:
        print(blad, file=sys.stderr)
        return 1
    print("Użycie: " + __doc__.rsplit("Użycie: ", 1)[1].strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
