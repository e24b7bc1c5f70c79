#!/usr/bin/env python3
"""Zabezpieczenia samych testów i budowania: to, czego inne testy nie widzą,
bo na dobrej maszynie i przy dobrym budowaniu po prostu nie zachodzi.

Użycie: zabezpieczenia.py --lista
       zabezpieczenia.py NAZWA_SPRAWDZENIA ŹRÓDŁA KATALOG_BUDOWANIA CMAKE CTEST GENERATOR KOMPILATOR [SONDA]

natywne.SKRYPT: test SKRYPTU (odpornosc, interaktywny, pulpit) dokładnie tak,
jak zarejestrował go ctest, ale z fałszywym emulatorem: program zbudowany
natywnie (--natywne) ma wtedy dać błąd wykrywania, a nie pominięcie.
sonda_terminala: sonda mówi „terminal” dla pseudoterminala na wejściu, a nie
dla pliku, bez względu na wyjście.
konfiguracja.*: KALENDARZ_TESTS (ON bez GoogleTest to błąd, AUTO bez niego
buduje sam program, OFF żadnego testu) i KALENDARZ_WERROR (-Werror przy
każdej kompilacji src/); same konfiguracje w katalogu tymczasowym, bez budowania.
presety_werror: każdy preset z KALENDARZ_WERROR=ON w środowisku ma je włączone.
odswiezanie: polecenia odświeżania przebiegów nie uruchamia ani budowanie
wszystkiego, ani żaden test, ani konfiguracja (te ostatnie sprawdzają
konfiguracje wyżej); samo odświeżanie nie jest tu uruchamiane.
"""

import functools
import json
import os
import pty
import re
import subprocess
import sys
import tempfile

from odpornosc import LIMIT_S, POMINIETY, SONDA_BEZ_TERMINALA

# Zgłoszenia uruchomień tests/odswiez_przebiegi.sh: przy tej zmiennej skrypt
# niczego nie zmienia, dopisuje linię do wskazanego pliku i kończy się błędem.
ZAKAZ_ODSWIEZANIA = "KALENDARZ_ODSWIEZANIE_ZAKAZANE"


def nie(opis):
    sys.exit(f"BŁĄD: {opis}")


def uruchom(polecenie, **opcje):
    return subprocess.run(polecenie, capture_output=True, text=True, timeout=LIMIT_S, **opcje)


def zarejestrowane_testy(ctest, budowanie):
    wynik = uruchom([ctest, "--show-only=json-v1", "--test-dir", budowanie])
    if wynik.returncode != 0:
        nie(f"ctest --show-only: {wynik.stderr}")
    return json.loads(wynik.stdout)["tests"]


def srodowisko_testu(test):
    srodowisko = dict(os.environ)
    for wlasnosc in test.get("properties", []):
        if wlasnosc["name"] == "ENVIRONMENT":
            srodowisko.update(wpis.split("=", 1) for wpis in wlasnosc["value"])
    return srodowisko


# Fałszywy emulator: powłoka, która uruchamia program jako swoje dziecko, więc
# /proc/PID/exe pokazuje powłokę, jak przy qemu-user.
FALSZYWY_EMULATOR = ["sh", "-c", '"$@"; exit $?', "falszywy-emulator"]


def z_emulatorem_na_koncu(polecenie, _):
    return [*polecenie, *FALSZYWY_EMULATOR]


def z_falszywym_prefiksem(polecenie, katalog):
    """pulpit.py [--natywne] PREFIKS TERMINAL: PREFIKS/bin/kalendarz to skrypt
    powłoki, więc jądro wykonuje powłokę, a nie ten plik."""
    bin_ = os.path.join(katalog, "bin")
    os.makedirs(bin_)
    program = os.path.join(bin_, "kalendarz")
    with open(program, "w", encoding="utf-8") as plik:
        plik.write("#!/bin/sh\ncat >/dev/null\n")
    os.chmod(program, 0o755)
    return [*polecenie[:-2], katalog, polecenie[-1]]


# Skrypt, test, który pyta o emulator zawsze (nie tylko pod nim), i jak
# podstawić fałszywy.
NATYWNE = {
    "odpornosc": ("odpornosc.brak_pamieci_na_linie", z_emulatorem_na_koncu),
    "interaktywny": ("interaktywny.terminal_vmin0.pelna", z_emulatorem_na_koncu),
    "pulpit": ("pulpit.xterm", z_falszywym_prefiksem),
}


def natywne(skrypt, _zrodla, budowanie, _cmake, ctest, *_):
    nazwa, podstaw = NATYWNE[skrypt]
    testy = {test["name"]: test for test in zarejestrowane_testy(ctest, budowanie)}
    if nazwa not in testy:
        nie(f"brak testu {nazwa}")
    test = testy[nazwa]
    with tempfile.TemporaryDirectory() as katalog:
        polecenie = podstaw(test["command"], katalog)
        wynik = uruchom(polecenie, env=srodowisko_testu(test), stdin=subprocess.DEVNULL)
    wyjscie = (wynik.stdout + wynik.stderr).strip()
    if wynik.returncode == POMINIETY and "pominięte: brak" in wyjscie:
        print(f"natywne.{skrypt}: {wyjscie.splitlines()[-1]}")
        sys.exit(POMINIETY)
    if wynik.returncode in (0, POMINIETY) or "błąd wykrywania emulatora" not in wyjscie:
        nie(f"{nazwa} z fałszywym emulatorem: wynik {wynik.returncode}, oczekiwano błędu"
            f" wykrywania (czy ctest podaje --natywne i czy skrypt go słucha?): {wyjscie}")
    print(f"{nazwa} z fałszywym emulatorem: błąd wykrywania, jak trzeba")


def sonda_terminala(_zrodla, _budowanie, _cmake, _ctest, _generator, _kompilator, sonda):
    """Wejście i wyjście sondy: terminal widać tylko na wejściu (deskryptor 0)."""
    glowny, podrzedny = pty.openpty()
    try:
        with tempfile.TemporaryFile() as plik:
            przypadki = [("pseudoterminal na wejściu, plik na wyjściu", podrzedny, plik, 0),
                         ("plik na wejściu, pseudoterminal na wyjściu", plik, podrzedny, SONDA_BEZ_TERMINALA)]
            for opis, wejscie, wyjscie, oczekiwany in przypadki:
                wynik = subprocess.run([sonda], stdin=wejscie, stdout=wyjscie, stderr=subprocess.PIPE,
                                       timeout=LIMIT_S, check=False)
                if wynik.returncode != oczekiwany:
                    nie(f"sonda, {opis}: wynik {wynik.returncode}, oczekiwano {oczekiwany}"
                        f" ({wynik.stderr.decode(errors='replace').strip()})")
                print(f"sonda, {opis}: wynik {oczekiwany}")
    finally:
        os.close(podrzedny)
        os.close(glowny)


# Konfiguracje: argumenty, komunikat w wyjściu CMake (None: konfiguracja się
# nie udaje), czy są testy, czy -Werror przy kompilacjach src/.
BEZ_GTEST = "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
KONFIGURACJE = {
    "testy_wymagane_bez_gtest": (["-DKALENDARZ_TESTS=ON", BEZ_GTEST],
                                 "Testy wymagają GoogleTest", None, None),
    "testy_auto_bez_gtest": (["-DKALENDARZ_TESTS=AUTO", BEZ_GTEST],
                             "Testy wyłączone: brak GoogleTest", False, False),
    "bez_testow": (["-DKALENDARZ_TESTS=OFF", "-DKALENDARZ_WERROR=ON"], "", False, True),
    "z_testami": (["-DKALENDARZ_TESTS=ON", "-DKALENDARZ_WERROR=OFF"], "", True, False),
}


def kompilacje(katalog):
    """Pliki źródłowe (względem źródeł) i czy kompilacja ma -Werror."""
    with open(os.path.join(katalog, "compile_commands.json"), encoding="utf-8") as plik:
        wpisy = json.load(plik)
    return {wpis["file"]: "-Werror" in wpis["command"].split() for wpis in wpisy}


def konfiguracja(nazwa, zrodla, _budowanie, cmake, ctest, generator, kompilator, *_):
    argumenty, komunikat, testy, werror = KONFIGURACJE[nazwa]
    with tempfile.TemporaryDirectory() as katalog:
        zgloszenia = os.path.join(katalog, "odswiezanie")
        budowanie = os.path.join(katalog, "budowanie")
        wynik = uruchom([cmake, "-S", zrodla, "-B", budowanie, "-G", generator,
                         f"-DCMAKE_CXX_COMPILER={kompilator}", *argumenty],
                        env={**os.environ, ZAKAZ_ODSWIEZANIA: zgloszenia})
        wyjscie = wynik.stdout + wynik.stderr
        if os.path.exists(zgloszenia):
            with open(zgloszenia, encoding="utf-8") as plik:
                nie(f"konfiguracja uruchomiła odświeżanie przebiegów: {plik.read()}")
        if komunikat not in wyjscie:
            nie(f"{' '.join(argumenty)}: w wyjściu CMake brak „{komunikat}”:\n{wyjscie}")
        if testy is None:
            if wynik.returncode == 0:
                nie(f"{' '.join(argumenty)}: konfiguracja się udała, oczekiwano błędu")
            print(f"{' '.join(argumenty)}: błąd konfiguracji z „{komunikat}”")
            return
        if wynik.returncode != 0:
            nie(f"{' '.join(argumenty)}: konfiguracja nieudana:\n{wyjscie}")
        pliki = kompilacje(budowanie)
        zrodla_programu = {p for p in pliki if os.path.relpath(p, zrodla).startswith("src" + os.sep)}
        testowe = sorted(p for p in pliki if os.path.relpath(p, zrodla).startswith("tests" + os.sep))
        if os.path.join(zrodla, "src", "main.cpp") not in zrodla_programu:
            nie(f"{' '.join(argumenty)}: program się nie buduje: {sorted(pliki)}")
        zarejestrowane = zarejestrowane_testy(ctest, budowanie)
        if bool(testowe) != testy or bool(zarejestrowane) != testy:
            nie(f"{' '.join(argumenty)}: testy {'oczekiwane' if testy else 'zbędne'}; kompilowane"
                f" {testowe}, zarejestrowanych {len(zarejestrowane)}")
        bez_zgodnego = sorted(p for p in zrodla_programu if pliki[p] != werror)
        if bez_zgodnego:
            nie(f"{' '.join(argumenty)}: -Werror {'brak' if werror else 'zbędne'} przy {bez_zgodnego}")
    print(f"{' '.join(argumenty)}: program, testy {'są' if testy else 'wyłączone'},"
          f" {'-Werror przy' if werror else 'bez -Werror przy'} każdej kompilacji src/")


def presety_werror(zrodla, _budowanie, cmake, *_):
    srodowisko = {**os.environ, "KALENDARZ_WERROR": "ON"}
    lista = uruchom([cmake, "--list-presets"], cwd=zrodla, env=srodowisko)
    presety = re.findall(r'^  "([^"]+)"', lista.stdout, re.MULTILINE)
    if not presety:
        nie(f"cmake --list-presets: {lista.stdout}{lista.stderr}")
    bez = []
    for preset in presety:
        wynik = uruchom([cmake, "--preset", preset, "-N"], cwd=zrodla, env=srodowisko)
        if 'KALENDARZ_WERROR="ON"' not in wynik.stdout:
            bez.append(preset)
    if bez:
        nie(f"presety bez KALENDARZ_WERROR=ON przy KALENDARZ_WERROR=ON w środowisku: {', '.join(bez)}")
    print(f"KALENDARZ_WERROR=ON w presetach: {', '.join(presety)}")


def odswiezanie(_zrodla, budowanie, cmake, ctest, *_):
    # Budowanie wszystkiego na sucho (make i ninja: -n): polecenia celów,
    # które by się wykonały, bez wykonania żadnego.
    na_sucho = uruchom([cmake, "--build", budowanie, "--", "-n"])
    if na_sucho.returncode != 0:
        nie(f"budowanie na sucho: {na_sucho.stdout}{na_sucho.stderr}")
    if "odswiez_przebiegi" in na_sucho.stdout:
        nie("budowanie wszystkiego odświeża przebiegi (cel odswiez_przebiegi w ALL)")
    w_testach = [test["name"] for test in zarejestrowane_testy(ctest, budowanie)
                 if any("odswiez_przebiegi" in czesc for czesc in test.get("command", []))]
    if w_testach:
        nie(f"testy uruchamiają odświeżanie przebiegów: {', '.join(w_testach)}")
    print("odświeżanie przebiegów: ani w budowaniu wszystkiego, ani w testach")


SPRAWDZENIA = {
    **{f"natywne.{skrypt}": functools.partial(natywne, skrypt) for skrypt in NATYWNE},
    "sonda_terminala": sonda_terminala,
    **{f"konfiguracja.{nazwa}": functools.partial(konfiguracja, nazwa) for nazwa in KONFIGURACJE},
    "presety_werror": presety_werror,
    "odswiezanie": odswiezanie,
}

if __name__ == "__main__":
    if sys.argv[1:] == ["--lista"]:
        print("\n".join(SPRAWDZENIA))
        sys.exit(0)
    SPRAWDZENIA[sys.argv[1]](*sys.argv[2:])
