#!/usr/bin/env python3
"""Instalacja z cmake --install i to, co po niej widzi użytkownik.

przygotowanie instaluje budowanie do PREFIKS (osprzęt ctest), kolejne
sprawdzenia czytają instalację, a odinstalowanie usuwa ją poleceniami z README
i sprawdza, że nic nie zostało. PREFIKS to DOM/.local: polecenia z README
działają na nim dosłownie, z HOME=DOM. Spis instalacji, który cmake --install
pisze w katalogu budowania, test kopiuje do SPIS i przywraca poprzedni: po
`ctest` odinstalowanie z README wciąż usuwa instalację użytkownika.

Użycie: instalacja.py SPRAWDZENIE PREFIKS SPIS ŹRÓDŁA BUDOWANIE CMAKE [EMULATOR...]
        instalacja.py --lista   (nazwy sprawdzeń w kolejności: przygotowanie, czytające instalację, odinstalowanie)
Wynik 77: na tej maszynie brak narzędzia, którego sprawdzenie potrzebuje;
z KALENDARZ_WSZYSTKO_ZAINSTALOWANE=1 (budowanie pakietu) to błąd, wynik 1.
"""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from wspolne import brak_pakietu, narzedzie, nie, opis_roznicy, rejestr, zostalo


def plik(prefiks, sciezka):
    pelna = os.path.join(prefiks, sciezka)
    if not os.path.isfile(pelna):
        nie(f"brak {sciezka} w {prefiks}")
    return pelna


# ~/.local użytkownika sprzed instalacji: pliki innych programów we wspólnych
# katalogach (zostają i trzymają swoje katalogi) i pusty katalog, którego
# instalacja nie dotyka (zostaje). Wszystko inne zrobiła instalacja i po
# odinstalowaniu ma tego nie być.
INNE_PLIKI = ["bin/inny-program", "share/man/man1/inny-program.1"]
INNE_KATALOGI = ["share/fonts"]


def przygotowanie(a):
    spis_budowania = os.path.join(a.budowanie, "install_manifest.txt")
    try:
        with open(spis_budowania, "rb") as f:
            poprzedni = f.read()
    except FileNotFoundError:
        poprzedni = None
    shutil.rmtree(a.prefiks, ignore_errors=True)
    for sciezka in INNE_PLIKI:
        os.makedirs(os.path.dirname(os.path.join(a.prefiks, sciezka)), exist_ok=True)
        with open(os.path.join(a.prefiks, sciezka), "w", encoding="utf-8") as f:
            f.write("inny program\n")
    for sciezka in INNE_KATALOGI:
        os.makedirs(os.path.join(a.prefiks, sciezka), exist_ok=True)
    os.makedirs(os.path.dirname(a.spis), exist_ok=True)
    try:
        subprocess.run([a.cmake, "--install", a.budowanie, "--prefix", a.prefiks],
                       check=True, stdin=subprocess.DEVNULL, timeout=zostalo())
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
                               capture_output=True, timeout=zostalo())
    with open(os.path.join(katalog, "przyklad.out"), "rb") as f:
        oczekiwane = f.read()
    if wynik.returncode != 0 or wynik.stdout != oczekiwane or wynik.stderr:
        nie(f"wynik {wynik.returncode}, stderr {wynik.stderr!r}, wyjście "
            + (opis_roznicy("przyklad.out a wyjście", oczekiwane, wynik.stdout)
               if wynik.stdout != oczekiwane else "takie samo jak przyklad.out"))


# Locale, w którym testy czytają stronę, gdy nie sprawdzają samego locale.
UTF8 = {"LC_ALL": "C.UTF-8"}


def man_kalendarz(man, prefiks, locale=UTF8, **dodatkowe_env):
    """man kalendarz ze stroną z instalacji w prefiksie, bez pagera. Zmienne
    locale to tylko te z `locale` (pusty słownik: locale POSIX)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update(locale, MANPATH=os.path.join(prefiks, "share", "man"), MANPAGER="cat", PAGER="cat",
               **dodatkowe_env)
    if env.get("LD_PRELOAD"):
        # Piaskownica seccomp man-db odmawia wywołań biblioteki wstrzykniętej
        # przez środowisko (libfaketime przy budowaniu z przesuniętym zegarem:
        # sem_open daje ENOSYS), a wtedy filtry man kończą się wynikiem 127.
        env["MAN_DISABLE_SECCOMP"] = "1"
    # Poza UTF-8 man pisze w kodowaniu locale: błędne bajty to tylko zepsute litery.
    return subprocess.run([man, "kalendarz"], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, encoding="utf-8", errors="replace",
                          timeout=zostalo())


# Słowa strony z ą, ę, ł, Ł, ó i ż: z nagłówka, z NAZWA, SKŁADNIA i OPIS.
POLSKIE_SLOWA = ["przeglądanie", "pamięci", "dokładnie", "SKŁADNIA", "argumentów", "użytkownika"]


def podrecznik(a):
    """Zainstalowana strona to strona z budowania, a man znajduje ją przez MANPATH.
    README: w locale POSIX polskie litery giną albo są przekręcone, a z
    LANG=C.UTF-8 man pokazuje je całe."""
    with open(plik(a.prefiks, "share/man/man1/kalendarz.1"), "rb") as f:
        strona = f.read()
    with open(os.path.join(a.budowanie, "kalendarz.1"), "rb") as f:
        if strona != f.read():
            nie("zainstalowana strona podręcznika to nie kalendarz.1 z budowania")
    man = narzedzie("man", "man-db")
    wynik = man_kalendarz(man, a.prefiks)
    if "kalendarz - wpisywanie i przeglądanie wydarzeń" not in wynik.stdout:
        nie(f"man kalendarz: {wynik.returncode} {wynik.stdout} {wynik.stderr}")
    for opis, locale, maja_byc in (("bez locale (POSIX)", {}, False),
                                   ("z LANG=C.UTF-8", {"LANG": "C.UTF-8"}, True)):
        wynik = man_kalendarz(man, a.prefiks, locale)
        # Bez strony żadne słowo nie byłoby całe, więc najpierw to, co ASCII.
        if wynik.returncode != 0 or "NAZWA" not in wynik.stdout \
                or "kalendarz - wpisywanie i przegl" not in wynik.stdout:
            nie(f"man kalendarz {opis} nie pokazał strony: wynik {wynik.returncode},"
                                f" wyjście {wynik.stdout!r}, stderr {wynik.stderr!r}")
        zle = [s for s in POLSKIE_SLOWA if (s in wynik.stdout) != maja_byc]
        if zle:
            nie(f"man kalendarz {opis}: {'brak' if maja_byc else 'całe mimo to'}"
                                f" {zle}; wyjście:\n{wynik.stdout[:2000]}")
        print(f"man kalendarz {opis}: {'całe' if maja_byc else 'zepsute'} {POLSKIE_SLOWA}")


def dokumenty(a):
    """Licencja i lista zmian programu w katalogu dokumentacji, bez zmian."""
    for nazwa in ("LICENSE", "NEWS"):
        with open(plik(a.prefiks, f"share/doc/kalendarz/{nazwa}"), "rb") as f, \
                open(os.path.join(a.zrodla, nazwa), "rb") as zrodlo:
            if f.read() != zrodlo.read():
                nie(f"zainstalowany {nazwa} to nie {nazwa} ze źródeł")


def ikony(a):
    """Ikona SVG i PNG o wymiarach z nazwy katalogu."""
    with open(plik(a.prefiks, "share/icons/hicolor/scalable/apps/kalendarz.svg"), "rb") as f:
        if b"<svg" not in f.read():
            nie("kalendarz.svg to nie SVG")
    for rozmiar in (16, 32, 48):
        sciezka = f"share/icons/hicolor/{rozmiar}x{rozmiar}/apps/kalendarz.png"
        with open(plik(a.prefiks, sciezka), "rb") as f:
            naglowek = f.read(24)
        if naglowek[:8] != b"\x89PNG\r\n\x1a\n" or naglowek[12:16] != b"IHDR":
            nie(f"{sciezka} to nie PNG")
        wymiary = struct.unpack(">II", naglowek[16:24])
        if wymiary != (rozmiar, rozmiar):
            nie(f"{sciezka} ma wymiary {wymiary}")


def wpis(a):
    """desktop-file-validate nie ma żadnej uwagi, także podpowiedzi, a wpis
    nie ma komentarzy (jest dla użytkowników; powody są w CMakeLists.txt)."""
    sciezka = plik(a.prefiks, "share/applications/kalendarz.desktop")
    with open(sciezka, encoding="utf-8") as f:
        komentarze = [linia for linia in f if linia.lstrip().startswith("#")]
    if komentarze:
        nie(f"wpis w menu z komentarzami: {komentarze}")
    walidator = narzedzie("desktop-file-validate", "desktop-file-utils")
    wynik = subprocess.run([walidator, sciezka], stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=zostalo())
    if wynik.returncode != 0 or wynik.stdout or wynik.stderr:
        nie(f"desktop-file-validate: {wynik.returncode} {wynik.stdout}{wynik.stderr}")


# Wyszukiwanie GLib (to samo, którego używają menu GNOME) w zainstalowanych
# wpisach, w sesji danego języka: (LANG, słowa, które znajdują wpis, słowa,
# które go nie znajdują). Keywords[pl] zastępuje Keywords, więc w polskiej
# sesji „calendar” znajduje wpis tylko wtedy, gdy polskie słowa kluczowe mają
# też angielskie. Bez [pl] (każdy inny język) wpis jest po angielsku.
SZUKANIE = [
    ("pl_PL.UTF-8", ["calendar", "kalendarz", "terminarz", "spotkanie", "wydarzenie", "event",
                     "meeting"], []),
    ("en_US.UTF-8", ["calendar", "kalendarz", "event", "meeting", "polish"],
     ["terminarz", "spotkanie"]),
    ("de_DE.UTF-8", ["calendar", "kalendarz"], ["terminarz"]),
    ("C.UTF-8", ["calendar", "kalendarz"], ["terminarz"]),
]

# Język wpisu GLib bierze ze zmiennych LANGUAGE, LC_ALL, LC_MESSAGES i LANG,
# bez setlocale: sesja z LANG=pl_PL.UTF-8 szuka tak samo, czy locale jest
# wygenerowane, czy nie (jak w minimalnym Debianie bez pakietu locales). Że
# GLib wziął język z LANG, test sprawdza po g_get_language_names().
SZUKAJ = """
import json, sys
from gi.repository import Gio, GLib
print(json.dumps({"jezyki": GLib.get_language_names(),
                  "wyniki": {s: [w for grupa in Gio.DesktopAppInfo.search(s) for w in grupa]
                             for s in sys.argv[1:]}}))
"""


def szukanie(a):
    """Menu, które szuka przez GLib, znajdują wpis w polskiej i w angielskiej sesji."""
    # python3-gi jest modułem Pythona z Debiana; Python testów bywa inny (np. pyenv).
    kandydaci = list(dict.fromkeys([sys.executable, "/usr/bin/python3"]))
    python = next((p for p in kandydaci
                   if os.path.exists(p) and subprocess.run(
                       [p, "-c", "import gi"], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=zostalo()).returncode == 0), None)
    if python is None:
        brak_pakietu([(f"python3-gi dla {' ani '.join(kandydaci)}", "pakiet python3-gi")])
    plik(a.prefiks, "share/applications/kalendarz.desktop")
    with tempfile.TemporaryDirectory() as dom:
        for jezyk, sa, nie_ma in SZUKANIE:
            # Tylko wpisy z instalacji: GLib czyta katalogi przy starcie procesu.
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith(("LC_", "LANG", "XDG_"))}
            env.update(LANG=jezyk, XDG_DATA_DIRS=os.path.join(a.prefiks, "share"), HOME=dom,
                       XDG_DATA_HOME=os.path.join(dom, "dane"),
                       XDG_CONFIG_HOME=os.path.join(dom, "ustawienia"))
            wynik = subprocess.run([python, "-c", SZUKAJ, *sa, *nie_ma], env=env,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                   timeout=zostalo(), check=True)
            odpowiedz = json.loads(wynik.stdout)
            if odpowiedz["jezyki"][0] != jezyk:
                nie(f"LANG={jezyk}: GLib szuka w językach {odpowiedz['jezyki']}")
            znalezione = odpowiedz["wyniki"]
            for slowo in sa + nie_ma:
                jest = "kalendarz.desktop" in znalezione[slowo]
                if jest != (slowo in sa):
                    nie(f"LANG={jezyk}: „{slowo}” {'nie ' if not jest else ''}"
                                        f"znajduje wpisu (wynik {znalezione[slowo]})")
            print(f"LANG={jezyk}: znajdują {sa}, nie znajdują {nie_ma}")


def czesc_readme(a, tytul):
    """Tekst części „## tytul” README, do następnego nagłówka tego poziomu."""
    with open(os.path.join(a.zrodla, "README.md"), encoding="utf-8") as f:
        tekst = f.read()
    m = re.search(rf"^## {re.escape(tytul)}\n(.*?)(?=^## |\Z)", tekst, re.M | re.S)
    if m is None:
        nie(f"w README nie ma części „{tytul}”")
    return m.group(1)


def rozwin(wzor):
    """Ścieżki ze wzoru z nawiasami jak w powłoce: a/{b,c}/d to a/b/d i a/c/d."""
    m = re.search(r"\{([^{}]*)\}", wzor)
    if m is None:
        return [wzor]
    return [sciezka for wariant in m.group(1).split(",")
            for sciezka in rozwin(wzor[:m.start()] + wariant + wzor[m.end():])]


def roznice_listy(czesc, zainstalowane):
    """Opis różnic tabeli plików (tekst części „Instalacja” README) i zbioru
    zainstalowanych ścieżek w obie strony albo None."""
    pierwsze_kolumny = re.findall(r"^\|([^|]*)\|", czesc, re.M)
    w_readme = {sciezka for kolumna in pierwsze_kolumny
                for wzor in re.findall(r"`([^`]+)`", kolumna) for sciezka in rozwin(wzor)}
    if not w_readme:
        return "w części „Instalacja” README nie ma tabeli plików"
    nadmiar, brak = sorted(w_readme - zainstalowane), sorted(zainstalowane - w_readme)
    if nadmiar or brak:
        return (f"README wymienia, a instalacja nie kładzie: {nadmiar};"
                f" instalacja kładzie, a README nie wymienia: {brak}")
    return None


def lista_w_readme(a):
    """Tabela plików w części „Instalacja” README to dokładnie to, co kładzie
    instalacja; zepsute kopie (w obie strony) to sprawdzenie odrzuca."""
    czesc = czesc_readme(a, "Instalacja")
    with open(a.spis, encoding="utf-8") as f:
        zainstalowane = {os.path.relpath(linia.strip(), a.prefiks) for linia in f if linia.strip()}
    if not zainstalowane:
        nie(f"pusty spis instalacji {a.spis}")
    roznica = roznice_listy(czesc, zainstalowane)
    if roznica:
        nie(roznica)
    # Zepsute kopie: (co zepsute, README, zainstalowane); każdą trzeba odrzucić.
    podrecznik = "share/man/man1/kalendarz.1"
    zepsute = [
        ("instalacja kładzie plik, którego README nie wymienia", czesc,
         zainstalowane | {"share/kalendarz/nowy-plik"}),
        ("README wymienia plik, którego instalacja nie kładzie", czesc, zainstalowane - {podrecznik}),
        ("README bez wiersza strony podręcznika",
         "".join(l for l in czesc.splitlines(keepends=True) if f"`{podrecznik}`" not in l), zainstalowane),
        ("README z wierszem pliku spoza instalacji", czesc + "| `share/kalendarz/stary-plik` | nic |\n",
         zainstalowane),
    ]
    for zepsucie, zepsuta_czesc, zepsute_zainstalowane in zepsute:
        if (zepsuta_czesc, zepsute_zainstalowane) == (czesc, zainstalowane):
            nie(f"zepsuta kopia „{zepsucie}”: nie ma czego zepsuć")
        if roznice_listy(zepsuta_czesc, zepsute_zainstalowane) is None:
            nie(f"porównanie listy plików przyjęło zepsutą kopię: {zepsucie}")
    print(f"README wymienia dokładnie {len(zainstalowane)} zainstalowanych plików")


def odinstalowanie(a):
    """Polecenia odinstalowania z README, dosłownie, w katalogu domowym, którego
    ~/.local to PREFIKS: zostaje dokładnie to, co było przed instalacją (pliki
    innych programów z ich katalogami, pusty katalog spoza instalacji)
    i ~/.local; katalogów, które zrobiła instalacja, nie ma."""
    dom, nazwa = os.path.split(a.prefiks)
    if nazwa != ".local":
        nie(f"prefiks {a.prefiks} to nie DOM/.local, a README odinstalowuje z ~/.local")
    bloki = [blok for blok in re.findall(r"^```sh\n(.*?)^```$", czesc_readme(a, "Instalacja"),
                                         re.M | re.S) if "install_manifest.txt" in blok]
    if len(bloki) != 1:
        nie(f"w README {len(bloki)} bloków sh ze spisem instalacji, nie jeden")
    with tempfile.TemporaryDirectory() as zrodla:
        # Polecenie czyta spis z build/release, jak w katalogu źródeł użytkownika.
        os.makedirs(os.path.join(zrodla, "build", "release"))
        shutil.copyfile(a.spis, os.path.join(zrodla, "build", "release", "install_manifest.txt"))
        subprocess.run(["sh", "-ec", bloki[0]], cwd=zrodla, env=dict(os.environ, HOME=dom),
                       check=True, stdin=subprocess.DEVNULL, timeout=zostalo())
    if not os.path.isdir(a.prefiks):
        nie(f"odinstalowanie usunęło {a.prefiks}")
    pozostale = sorted(os.path.relpath(os.path.join(katalog, nazwa), a.prefiks)
                       for katalog, _, pliki in os.walk(a.prefiks) for nazwa in pliki)
    if pozostale != sorted(INNE_PLIKI):
        nie(f"po odinstalowaniu są pliki {pozostale}, a przed instalacją były {sorted(INNE_PLIKI)}")
    katalogi = sorted(os.path.relpath(katalog, a.prefiks) for katalog, _, _ in os.walk(a.prefiks))
    przed = {"."} | set(INNE_KATALOGI)
    for sciezka in INNE_PLIKI:
        while (sciezka := os.path.dirname(sciezka)):
            przed.add(sciezka)
    if katalogi != sorted(przed):
        nie(f"po odinstalowaniu katalogi {katalogi}, a przed instalacją były {sorted(przed)}")
    print(f"zostało to, co było przed instalacją: {katalogi}, pliki {pozostale}")
    shutil.rmtree(os.path.dirname(a.spis), ignore_errors=True)


# Przygotowanie i odinstalowanie to osprzęt ctest (tests/CMakeLists.txt): pierwsze
# i ostatnie, a między nimi sprawdzenia czytające instalację.
SPRAWDZENIA = {f.__name__: f for f in (przygotowanie, przebieg, podrecznik, dokumenty, ikony, wpis, szukanie,
                                        lista_w_readme, odinstalowanie)}


class Argumenty:
    def __init__(self, argv):
        self.prefiks, self.spis, self.zrodla, self.budowanie, self.cmake = map(
            os.path.abspath, argv[:5])
        self.emulator = argv[5:]


def przygotuj(argumenty):
    """SPRAWDZENIE PREFIKS SPIS ŹRÓDŁA BUDOWANIE CMAKE [EMULATOR...]."""
    if len(argumenty) < 6:
        raise IndexError
    return argumenty[0], (Argumenty(argumenty[1:]),)


if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__, przygotuj)
