#!/usr/bin/env python3
"""Instalacja z cmake --install i to, co po niej widzi użytkownik.

przygotowanie instaluje budowanie do PREFIKS (osprzęt ctest), kolejne
sprawdzenia czytają instalację, a odinstalowanie usuwa ją poleceniem z README
i sprawdza, że nic nie zostało. Spis instalacji, który cmake --install pisze
w katalogu budowania, test kopiuje do SPIS i przywraca poprzedni: po
`ctest` odinstalowanie z README wciąż usuwa instalację użytkownika.

Użycie: instalacja.py SPRAWDZENIE PREFIKS SPIS ŹRÓDŁA BUDOWANIE CMAKE [EMULATOR...]
        instalacja.py --lista   (nazwy sprawdzeń czytających instalację)
Wynik 77: na tej maszynie brak narzędzia, którego sprawdzenie potrzebuje.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

POMINIETY = 77
LIMIT_S = 120


class Niepowodzenie(Exception):
    pass


class Pominiete(Exception):
    pass


def plik(prefiks, sciezka):
    pelna = os.path.join(prefiks, sciezka)
    if not os.path.isfile(pelna):
        raise Niepowodzenie(f"brak {sciezka} w {prefiks}")
    return pelna


def narzedzie(nazwa, pakiet):
    sciezka = shutil.which(nazwa)
    if not sciezka:
        raise Pominiete(f"brak {nazwa} (pakiet {pakiet})")
    return sciezka


def przygotowanie(a):
    spis_budowania = os.path.join(a.budowanie, "install_manifest.txt")
    try:
        with open(spis_budowania, "rb") as f:
            poprzedni = f.read()
    except FileNotFoundError:
        poprzedni = None
    shutil.rmtree(a.prefiks, ignore_errors=True)
    os.makedirs(os.path.dirname(a.spis), exist_ok=True)
    try:
        subprocess.run([a.cmake, "--install", a.budowanie, "--prefix", a.prefiks],
                       check=True, stdin=subprocess.DEVNULL, timeout=LIMIT_S)
        shutil.copyfile(spis_budowania, a.spis)
    finally:
        if poprzedni is None:
            os.remove(spis_budowania)
        else:
            with open(spis_budowania, "wb") as f:
                f.write(poprzedni)


def przebieg(a):
    """Zainstalowany program przechodzi przebieg z przykładu bajt w bajt."""
    katalog = os.path.join(a.zrodla, "tests", "przebiegi")
    with open(os.path.join(katalog, "przyklad.in"), "rb") as wejscie:
        wynik = subprocess.run([*a.emulator, plik(a.prefiks, "bin/kalendarz")], stdin=wejscie,
                               capture_output=True, timeout=LIMIT_S)
    with open(os.path.join(katalog, "przyklad.out"), "rb") as f:
        oczekiwane = f.read()
    if wynik.returncode != 0 or wynik.stdout != oczekiwane or wynik.stderr:
        raise Niepowodzenie(f"wynik {wynik.returncode}, stderr {wynik.stderr!r},"
                            f" wyjście {'takie samo' if wynik.stdout == oczekiwane else 'inne'}"
                            f" niż przyklad.out:\n{wynik.stdout!r}")


def podrecznik(a):
    """Zainstalowana strona to strona z budowania, a man znajduje ją przez MANPATH."""
    with open(plik(a.prefiks, "share/man/man1/kalendarz.1"), "rb") as f:
        strona = f.read()
    with open(os.path.join(a.budowanie, "kalendarz.1"), "rb") as f:
        if strona != f.read():
            raise Niepowodzenie("zainstalowana strona podręcznika to nie kalendarz.1 z budowania")
    man = narzedzie("man", "man-db")
    env = dict(os.environ, LC_ALL="C.UTF-8", MANPATH=os.path.join(a.prefiks, "share", "man"),
               MANPAGER="cat", PAGER="cat")
    if env.get("LD_PRELOAD"):
        # Piaskownica seccomp man-db odmawia wywołań biblioteki wstrzykniętej
        # przez środowisko (libfaketime przy budowaniu z przesuniętym zegarem:
        # sem_open daje ENOSYS), a wtedy filtry man kończą się wynikiem 127.
        env["MAN_DISABLE_SECCOMP"] = "1"
    wynik = subprocess.run([man, "kalendarz"], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=LIMIT_S)
    if "kalendarz - wpisywanie i przeglądanie wydarzeń" not in wynik.stdout:
        raise Niepowodzenie(f"man kalendarz: {wynik.returncode} {wynik.stdout} {wynik.stderr}")


def dokumenty(a):
    """Licencja i lista zmian programu w katalogu dokumentacji, bez zmian."""
    for nazwa in ("LICENSE", "NEWS"):
        with open(plik(a.prefiks, f"share/doc/kalendarz/{nazwa}"), "rb") as f, \
                open(os.path.join(a.zrodla, nazwa), "rb") as zrodlo:
            if f.read() != zrodlo.read():
                raise Niepowodzenie(f"zainstalowany {nazwa} to nie {nazwa} ze źródeł")


def ikony(a):
    """Ikona SVG i PNG o wymiarach z nazwy katalogu."""
    with open(plik(a.prefiks, "share/icons/hicolor/scalable/apps/kalendarz.svg"), "rb") as f:
        if b"<svg" not in f.read():
            raise Niepowodzenie("kalendarz.svg to nie SVG")
    for rozmiar in (16, 32, 48):
        sciezka = f"share/icons/hicolor/{rozmiar}x{rozmiar}/apps/kalendarz.png"
        with open(plik(a.prefiks, sciezka), "rb") as f:
            naglowek = f.read(24)
        if naglowek[:8] != b"\x89PNG\r\n\x1a\n" or naglowek[12:16] != b"IHDR":
            raise Niepowodzenie(f"{sciezka} to nie PNG")
        wymiary = struct.unpack(">II", naglowek[16:24])
        if wymiary != (rozmiar, rozmiar):
            raise Niepowodzenie(f"{sciezka} ma wymiary {wymiary}")


def wpis(a):
    """desktop-file-validate nie ma żadnej uwagi, także podpowiedzi."""
    sciezka = plik(a.prefiks, "share/applications/kalendarz.desktop")
    walidator = narzedzie("desktop-file-validate", "desktop-file-utils")
    wynik = subprocess.run([walidator, sciezka], stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=LIMIT_S)
    if wynik.returncode != 0 or wynik.stdout or wynik.stderr:
        raise Niepowodzenie(f"desktop-file-validate: {wynik.returncode} {wynik.stdout}{wynik.stderr}")


# Wyszukiwanie GLib (to samo, którego używają menu GNOME) w zainstalowanych
# wpisach: (język, słowa, które znajdują wpis, słowa, które go nie znajdują).
# Polskie słowa kluczowe są tylko w [pl]: bez języka wpis jest po angielsku.
SZUKANIE = [
    ({"LC_ALL": "C.UTF-8"}, ["calendar", "kalendarz", "event", "meeting", "polish"],
     ["terminarz", "spotkanie"]),
    ({"LC_ALL": "C.UTF-8", "LANGUAGE": "pl"},
     ["kalendarz", "terminarz", "wydarzenie", "spotkanie"], []),
]

SZUKAJ = """
import json, sys
from gi.repository import Gio
print(json.dumps({s: [w for grupa in Gio.DesktopAppInfo.search(s) for w in grupa]
                  for s in sys.argv[1:]}))
"""


def szukanie(a):
    """Menu, które szuka przez GLib, znajdują wpis po polsku i po angielsku."""
    # python3-gi jest modułem Pythona z Debiana; Python testów bywa inny (np. pyenv).
    kandydaci = list(dict.fromkeys([sys.executable, "/usr/bin/python3"]))
    python = next((p for p in kandydaci
                   if os.path.exists(p) and subprocess.run(
                       [p, "-c", "import gi"], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=LIMIT_S).returncode == 0), None)
    if python is None:
        raise Pominiete(f"brak python3-gi dla {' ani '.join(kandydaci)}")
    plik(a.prefiks, "share/applications/kalendarz.desktop")
    with tempfile.TemporaryDirectory() as dom:
        for jezyk, sa, nie_ma in SZUKANIE:
            # Tylko wpisy z instalacji: GLib czyta katalogi przy starcie procesu.
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith(("LC_", "LANG", "XDG_"))}
            env.update(jezyk, XDG_DATA_DIRS=os.path.join(a.prefiks, "share"), HOME=dom,
                       XDG_DATA_HOME=os.path.join(dom, "dane"),
                       XDG_CONFIG_HOME=os.path.join(dom, "ustawienia"))
            wynik = subprocess.run([python, "-c", SZUKAJ, *sa, *nie_ma], env=env,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                   timeout=LIMIT_S, check=True)
            znalezione = json.loads(wynik.stdout)
            for slowo in sa + nie_ma:
                jest = "kalendarz.desktop" in znalezione[slowo]
                if jest != (slowo in sa):
                    raise Niepowodzenie(f"{jezyk}: „{slowo}” {'nie ' if not jest else ''}znajduje"
                                        f" wpisu (wynik {znalezione[slowo]})")
            print(f"{jezyk}: znajdują {sa}, nie znajdują {nie_ma}")


def odinstalowanie(a):
    """Polecenie z README usuwa każdy zainstalowany plik."""
    polecenie = "grep \"^$1/\" \"$2\" | xargs -d '\\n' rm -f"
    subprocess.run(["sh", "-ec", polecenie, "sh", a.prefiks, a.spis], check=True,
                   stdin=subprocess.DEVNULL, timeout=LIMIT_S)
    pozostale = [os.path.join(katalog, nazwa) for katalog, _, pliki in os.walk(a.prefiks)
                 for nazwa in pliki]
    if pozostale:
        raise Niepowodzenie(f"po odinstalowaniu zostały: {pozostale}")
    shutil.rmtree(os.path.dirname(a.spis), ignore_errors=True)


SPRAWDZENIA = {f.__name__: f for f in (przebieg, podrecznik, dokumenty, ikony, wpis, szukanie)}
OSPRZET = {f.__name__: f for f in (przygotowanie, odinstalowanie)}


class Argumenty:
    def __init__(self, argv):
        self.prefiks, self.spis, self.zrodla, self.budowanie, self.cmake = map(
            os.path.abspath, argv[:5])
        self.emulator = argv[5:]


def main():
    if sys.argv[1:] == ["--lista"]:
        print(";".join(SPRAWDZENIA))
        return 0
    wszystkie = {**SPRAWDZENIA, **OSPRZET}
    if len(sys.argv) < 7 or sys.argv[1] not in wszystkie:
        print(__doc__.rsplit("Użycie: ", 1)[1], file=sys.stderr)
        return 2
    try:
        wszystkie[sys.argv[1]](Argumenty(sys.argv[2:]))
    except Pominiete as powod:
        print(f"pominięte: {powod}")
        return POMINIETY
    except (Niepowodzenie, subprocess.CalledProcessError, OSError) as blad:
        print(f"BŁĄD: {blad}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
