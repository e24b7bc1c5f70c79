#!/usr/bin/env python3
"""Zabezpieczenia samych testów i budowania: to, czego inne testy nie widzą,
bo na dobrej maszynie i przy dobrym budowaniu po prostu nie zachodzi.

Użycie: zabezpieczenia.py --lista
       zabezpieczenia.py NAZWA_SPRAWDZENIA ŹRÓDŁA KATALOG_BUDOWANIA CMAKE CTEST GENERATOR KOMPILATOR [SONDA]

natywne, natywne_pulpit: test każdego skryptu (odpornosc, interaktywny;
pulpit) dokładnie tak, jak zarejestrował go ctest, ale z fałszywym emulatorem:
program zbudowany natywnie (--natywne) ma wtedy dać błąd wykrywania (wynik
BLAD_WYKRYWANIA z tests/wspolne.py), a nie pominięcie ani inny wynik.
sonda_terminala: sonda mówi „terminal” dla pseudoterminala na wejściu, a nie
dla pliku, bez względu na wyjście.
konfiguracja: KALENDARZ_TESTS (ON bez GoogleTest to błąd, AUTO bez niego
buduje sam program i to mówi, OFF żadnego testu) i KALENDARZ_WERROR (-Werror
przy każdej kompilacji src/); same konfiguracje w katalogu tymczasowym.
presety_werror: każdy preset z KALENDARZ_WERROR=ON w środowisku ma je włączone
(z CMakePresets.json, także na jego zepsutych kopiach).
presety_testy: sam program (preset release) buduje się bez testów, testy
i CI z testami wymaganymi (także na zepsutych kopiach).
limit_testow: każdy zarejestrowany test ma TIMEOUT równy KALENDARZ_LIMIT_S
z cache tego budowania, jedynej siatce na zawieszenie (także na zepsutych
kopiach listy testów).
"""

import concurrent.futures
import functools
import json
import os
import pty
import re
import subprocess
import sys
import tempfile

from odpornosc import SONDA_BEZ_TERMINALA
from wspolne import BLAD_WYKRYWANIA, POMINIETY, Blad, nie, rejestr, uruchom, zostalo



def rownolegle(wiersze):
    """Wiersze tabeli jednego sprawdzenia naraz (ctest uruchamia testy po kolei,
    a tu czeka się głównie na podprocesy); każdy zwraca opis albo zgłasza Blad."""
    with concurrent.futures.ThreadPoolExecutor() as wykonawca:
        wyniki = [wykonawca.submit(wiersz) for wiersz in wiersze]
    bledy = 0
    for wynik in wyniki:
        try:
            print(wynik.result())
        except Blad as blad:
            print(f"BŁĄD: {blad}")
            bledy += 1
    if bledy:
        sys.exit(1)


def zarejestrowane_testy(ctest, budowanie):
    # Bez poleceń przed testami i po nich (CTestCustom.cmake): piszą na stdout.
    wynik = uruchom([ctest, "--show-only=json-v1", "--test-dir", budowanie],
                    env=dict(os.environ, KALENDARZ_CTEST_SAMA_LISTA="1"))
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


# Skrypt, test, który pyta o emulator zawsze (nie tylko pod nim; także
# z AddressSanitizerem, który pomija część sprawdzeń wcześniej), i jak
# podstawić fałszywy. Wiersze „zepsuty.*” mają zamiast testu z ctest podróbkę
# ze złym zachowaniem: ta sama ocena co prawdziwe ma ją uznać za błąd. Pierwsza
# pomija pod emulatorem (POMINIETY), jak prawdziwe skrypty bez --natywne, druga go
# nie widzi.
NATYWNE = {
    "odpornosc": ("odpornosc.wejscie_zamkniete", z_emulatorem_na_koncu),
    "interaktywny": ("interaktywny.terminal_vmin0.pelna", z_emulatorem_na_koncu),
    "pulpit": ("pulpit.xterm", z_falszywym_prefiksem),
    "zepsuty.pomija_pod_emulatorem": ("zepsuty.pomija_pod_emulatorem", z_emulatorem_na_koncu, {"command": [
        "sh", "-c", 'echo "odpornosc.wejscie_zamkniete: pominięte pod emulatorem $1: emulator"; exit $0',
        str(POMINIETY), "--natywne"]}),
    "zepsuty.przechodzi_pod_emulatorem": ("zepsuty.przechodzi_pod_emulatorem", z_emulatorem_na_koncu,
                                          {"command": ["sh", "-c", "echo przeszło; exit 0"]}),
}


def natywny_wiersz(skrypt, testy, podrobka_w_testach=False):
    nazwa, podstaw, *podrobka = NATYWNE[skrypt]
    if podrobka and not podrobka_w_testach:
        # Zły test musi skończyć się błędem oceny: przyjęty albo pominięty to błąd.
        try:
            natywny_wiersz(skrypt, {nazwa: podrobka[0]}, podrobka_w_testach=True)
        except Blad as blad:
            return f"{nazwa}: odrzucony, jak trzeba ({str(blad)[:50]}…)"
        nie(f"{nazwa}: ocena wyniku z fałszywym emulatorem przyjęła zły test")
    if nazwa not in testy:
        nie(f"brak testu {nazwa}")
    test = testy[nazwa]
    with tempfile.TemporaryDirectory() as katalog:
        polecenie = podstaw(test["command"], katalog)
        wynik = uruchom(polecenie, env=srodowisko_testu(test), stdin=subprocess.DEVNULL)
    # Wykrywanie idzie przed wszystkim, co mogłoby test pominąć, więc każdy
    # inny wynik, także POMINIETY, to błąd.
    if wynik.returncode != BLAD_WYKRYWANIA:
        wyjscie = (wynik.stdout + wynik.stderr).strip()
        nie(f"{nazwa} z fałszywym emulatorem: wynik {wynik.returncode}, oczekiwano {BLAD_WYKRYWANIA}"
            f" (błąd wykrywania; czy ctest podaje --natywne i czy skrypt go słucha?): {wyjscie}")
    return f"{nazwa} z fałszywym emulatorem: błąd wykrywania, jak trzeba"


def natywne(skrypty, _zrodla, budowanie, _cmake, ctest, *_):
    testy = {test["name"]: test for test in zarejestrowane_testy(ctest, budowanie)}
    zepsute = [skrypt for skrypt in NATYWNE if skrypt.startswith("zepsuty.")]
    rownolegle([functools.partial(natywny_wiersz, skrypt, testy) for skrypt in [*skrypty, *zepsute]])


def sonda_terminala(_zrodla, _budowanie, _cmake, _ctest, _generator, _kompilator, sonda):
    """Wejście i wyjście sondy: terminal widać tylko na wejściu (deskryptor 0)."""
    glowny, podrzedny = pty.openpty()
    try:
        with tempfile.TemporaryFile() as plik:
            przypadki = [("pseudoterminal na wejściu, plik na wyjściu", podrzedny, plik, 0),
                         ("plik na wejściu, pseudoterminal na wyjściu", plik, podrzedny, SONDA_BEZ_TERMINALA)]
            for opis, wejscie, wyjscie, oczekiwany in przypadki:
                wynik = subprocess.run([sonda], stdin=wejscie, stdout=wyjscie, stderr=subprocess.PIPE,
                                       timeout=zostalo(), check=False)
                if wynik.returncode != oczekiwany:
                    nie(f"sonda, {opis}: wynik {wynik.returncode}, oczekiwano {oczekiwany}"
                        f" ({wynik.stderr.decode(errors='replace').strip()})")
                print(f"sonda, {opis}: wynik {oczekiwany}")
    finally:
        os.close(podrzedny)
        os.close(glowny)


# Konfiguracje: argumenty, komunikat w wyjściu CMake (None: konfiguracja się
# nie udaje), czy są testy, czy -Werror przy kompilacjach src/. Z testami jest
# samo budowanie, w którym idzie ten test.
BEZ_GTEST = "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
KONFIGURACJE = [
    (["-DKALENDARZ_TESTS=ON", BEZ_GTEST], "Testy wymagają GoogleTest", None, None),
    (["-DKALENDARZ_TESTS=AUTO", BEZ_GTEST], "Testy wyłączone: brak GoogleTest", False, False),
    (["-DKALENDARZ_TESTS=OFF", "-DKALENDARZ_WERROR=ON"], "", False, True),
]


def kompilacje(katalog, zrodla):
    """Kompilowane pliki src/ i tests/ (ścieżki względem źródeł) i czy z -Werror."""
    with open(os.path.join(katalog, "compile_commands.json"), encoding="utf-8") as plik:
        wpisy = json.load(plik)
    pliki = {os.path.relpath(wpis["file"], zrodla): "-Werror" in wpis["command"].split() for wpis in wpisy}
    return ({p: w for p, w in pliki.items() if p.startswith("src/")},
            sorted(p for p in pliki if p.startswith("tests/")))


def konfiguracja_wiersz(wiersz, zrodla, cmake, ctest, generator, kompilator):
    argumenty, komunikat, testy, werror = wiersz
    opis = " ".join(argumenty)
    with tempfile.TemporaryDirectory() as budowanie:
        wynik = uruchom([cmake, "-S", zrodla, "-B", budowanie, "-G", generator,
                         f"-DCMAKE_CXX_COMPILER={kompilator}", *argumenty])
        wyjscie = wynik.stdout + wynik.stderr
        if komunikat not in wyjscie:
            nie(f"{opis}: w wyjściu CMake brak „{komunikat}”:\n{wyjscie}")
        if testy is None:
            if wynik.returncode == 0:
                nie(f"{opis}: konfiguracja się udała, oczekiwano błędu")
            return f"{opis}: błąd konfiguracji z „{komunikat}”"
        if wynik.returncode != 0:
            nie(f"{opis}: konfiguracja nieudana:\n{wyjscie}")
        programu, testowe = kompilacje(budowanie, zrodla)
        zarejestrowane = zarejestrowane_testy(ctest, budowanie)
        if "src/main.cpp" not in programu:
            nie(f"{opis}: program się nie buduje")
        if bool(testowe) != testy or bool(zarejestrowane) != testy:
            nie(f"{opis}: testy {'oczekiwane' if testy else 'zbędne'}; kompilowane {testowe},"
                f" zarejestrowanych {len(zarejestrowane)}")
        niezgodne = sorted(p for p, z_werror in programu.items() if z_werror != werror)
        if niezgodne:
            nie(f"{opis}: -Werror {'brak' if werror else 'zbędne'} przy {niezgodne}")
    return (f"{opis}: program, testy {'są' if testy else 'wyłączone'},"
            f" {'-Werror przy' if werror else 'bez -Werror przy'} każdej kompilacji src/")


def konfiguracja(zrodla, budowanie, cmake, ctest, generator, kompilator, *_):
    # Rozpoznawanie testów w compile_commands.json działa: to budowanie je ma.
    if not kompilacje(budowanie, zrodla)[1]:
        nie(f"{budowanie}/compile_commands.json bez testów, choć ten test jest w nim")
    rownolegle([functools.partial(konfiguracja_wiersz, wiersz, zrodla, cmake, ctest, generator, kompilator)
                for wiersz in KONFIGURACJE])


def werror_presetow(dane, srodowisko, zmienna="KALENDARZ_WERROR"):
    """{preset: zmienna (KALENDARZ_WERROR)} dla każdego presetu konfiguracji do wyboru
    (bez hidden), z CMakePresets.json tak, jak opisuje go dokumentacja CMake:
    inherits (wcześniejszy rodzic ma pierwszeństwo, własne wartości przed
    wszystkimi), null usuwa zmienną, wartość bywa napisem, liczbą logiczną albo
    {"type", "value"}, a z makr tylko $env{} i $penv{} ze środowiska.
    Czego nie zna (include, environment presetu, inne makra), zgłasza błędem."""
    if "include" in dane:
        nie("CMakePresets.json: pole include, którego to sprawdzenie nie zna")
    presety = {preset["name"]: preset for preset in dane.get("configurePresets", [])}

    def zmienne(nazwa):
        preset = presety[nazwa]
        if "environment" in preset:
            nie(f"preset {nazwa}: pole environment, którego to sprawdzenie nie zna")
        rodzice = preset.get("inherits", [])
        wynik = {}
        for rodzic in reversed([rodzice] if isinstance(rodzice, str) else rodzice):
            wynik.update(zmienne(rodzic))
        wynik.update(preset.get("cacheVariables", {}))
        return {k: w for k, w in wynik.items() if w is not None}

    def wartosc(nazwa, surowa):
        if isinstance(surowa, dict):
            surowa = surowa.get("value", "")
        if isinstance(surowa, bool):
            return "ON" if surowa else "OFF"
        rozwinieta = re.sub(r"\$p?env\{([^}]*)\}", lambda m: srodowisko.get(m.group(1), ""), surowa)
        if "$" in rozwinieta:
            nie(f"preset {nazwa}: {zmienna}={surowa}, makro, którego to sprawdzenie nie zna")
        return rozwinieta

    return {nazwa: wartosc(nazwa, zmienne(nazwa).get(zmienna, ""))
            for nazwa, preset in presety.items() if not preset.get("hidden")}


def bez_werror(dane, srodowisko):
    return sorted(nazwa for nazwa, w in werror_presetow(dane, srodowisko).items() if w.upper() != "ON")


def zepsuty(dane, nazwa, zmiana):
    kopia = json.loads(json.dumps(dane))
    zmiana(next(p for p in kopia["configurePresets"] if p["name"] == nazwa).setdefault("cacheVariables", {}))
    return kopia


def presety_werror(zrodla, *_):
    """Każdy preset z KALENDARZ_WERROR=ON w środowisku ma je włączone; to samo
    sprawdzenie na zepsutych kopiach presetów musi wskazać zepsute."""
    with open(os.path.join(zrodla, "CMakePresets.json"), encoding="utf-8") as plik:
        dane = json.load(plik)
    wlaczone = {**os.environ, "KALENDARZ_WERROR": "ON"}
    wylaczone = {k: w for k, w in os.environ.items() if k != "KALENDARZ_WERROR"}
    wszystkie = sorted(werror_presetow(dane, wlaczone))
    if not wszystkie:
        nie("CMakePresets.json: brak presetów konfiguracji")
    bez = bez_werror(dane, wlaczone)
    if bez:
        nie(f"presety bez KALENDARZ_WERROR=ON przy KALENDARZ_WERROR=ON w środowisku: {', '.join(bez)}")
    print(f"KALENDARZ_WERROR=ON w presetach: {', '.join(wszystkie)}")
    # Zepsute kopie: (co, presety, dane, środowisko, które sprawdzenie ma wskazać).
    ponizej_release = [p for p in wszystkie if p in ("release", "testy", "debug", "pakiet")]
    ponizej_ci = sorted(set(wszystkie) - set(ponizej_release) - {"fuzz"})
    zepsute = [
        ("release bez KALENDARZ_WERROR", zepsuty(dane, "release", lambda z: z.pop("KALENDARZ_WERROR")),
         wlaczone, ponizej_release),
        ("ci z KALENDARZ_WERROR=OFF", zepsuty(dane, "ci", lambda z: z.update(KALENDARZ_WERROR="OFF")),
         wlaczone, ponizej_ci),
        ("fuzz z null zamiast ON", zepsuty(dane, "fuzz", lambda z: z.update(KALENDARZ_WERROR=None)),
         wlaczone, ["fuzz"]),
        ("bez KALENDARZ_WERROR w środowisku", dane, wylaczone, ponizej_release),
    ]
    for opis, kopia, srodowisko, oczekiwane in zepsute:
        wskazane = bez_werror(kopia, srodowisko)
        if wskazane != oczekiwane:
            nie(f"zepsute presety ({opis}): sprawdzenie wskazało {wskazane}, oczekiwano {oczekiwane}")
        print(f"zepsute presety ({opis}): wskazane {', '.join(wskazane)}")


# KALENDARZ_TESTS presetu: sam program bez testów (README: „sam program”),
# testy i CI z wymaganymi; reszta (debug, pakiet, fuzz) poza tym sprawdzeniem.
TESTY_PRESETOW = {"release": "OFF", "testy": "ON", "clang": "ON", "libcxx": "ON", "sanitize": "ON",
                  "valgrind": "ON", "armhf-binfmt": "ON", "s390x": "ON"}


def niezgodne_testy(dane):
    """Presety z TESTY_PRESETOW, w których KALENDARZ_TESTS jest inne, z wartością."""
    testy = werror_presetow(dane, dict(os.environ), "KALENDARZ_TESTS")
    return sorted(f"{nazwa}={testy.get(nazwa)}" for nazwa, oczekiwane in TESTY_PRESETOW.items()
                  if testy.get(nazwa, "").upper() != oczekiwane)


def presety_testy(zrodla, *_):
    with open(os.path.join(zrodla, "CMakePresets.json"), encoding="utf-8") as plik:
        dane = json.load(plik)
    zle = niezgodne_testy(dane)
    if zle:
        nie(f"KALENDARZ_TESTS w presetach inne niż {TESTY_PRESETOW}: {', '.join(zle)}")
    print(f"KALENDARZ_TESTS w presetach: {TESTY_PRESETOW}")
    # (co, zepsuta kopia, presety, które sprawdzenie ma wskazać)
    zepsute = [
        ("release bez KALENDARZ_TESTS (AUTO)", zepsuty(dane, "release", lambda z: z.pop("KALENDARZ_TESTS")),
         ["release="]),
        ("testy z KALENDARZ_TESTS=AUTO", zepsuty(dane, "testy", lambda z: z.update(KALENDARZ_TESTS="AUTO")),
         ["testy=AUTO"]),
        ("ci bez KALENDARZ_TESTS", zepsuty(dane, "ci", lambda z: z.pop("KALENDARZ_TESTS")),
         sorted(f"{p}=" for p, w in TESTY_PRESETOW.items() if w == "ON" and p != "testy")),
    ]
    for opis, kopia, oczekiwane in zepsute:
        wskazane = niezgodne_testy(kopia)
        if wskazane != oczekiwane:
            nie(f"zepsute presety ({opis}): sprawdzenie wskazało {wskazane}, oczekiwano {oczekiwane}")
        print(f"zepsute presety ({opis}): wskazane {', '.join(wskazane)}")


def bez_limitu(testy, limit):
    """Testy bez TIMEOUT albo z innym niż limit: [(nazwa, TIMEOUT albo None)]."""
    def timeout(test):
        return next((w["value"] for w in test.get("properties", []) if w["name"] == "TIMEOUT"), None)
    return [(test["name"], timeout(test)) for test in testy if timeout(test) != limit]


def limit_testow(_zrodla, budowanie, _cmake, ctest, *_):
    with open(os.path.join(budowanie, "CMakeCache.txt"), encoding="utf-8") as plik:
        znalezione = re.search(r"^KALENDARZ_LIMIT_S:\w+=(.*)$", plik.read(), re.M)
    if not znalezione:
        nie(f"{budowanie}/CMakeCache.txt bez KALENDARZ_LIMIT_S")
    limit = float(znalezione.group(1))
    testy = zarejestrowane_testy(ctest, budowanie)
    zle = bez_limitu(testy, limit)
    if zle:
        nie(f"testy bez TIMEOUT {limit:g} (KALENDARZ_LIMIT_S): {zle}")
    print(f"{len(testy)} testów, każdy z TIMEOUT {limit:g} s (KALENDARZ_LIMIT_S)")
    jeden = testy[0]["name"]

    def bez_timeout(wlasnosci):
        wlasnosci[:] = [w for w in wlasnosci if w["name"] != "TIMEOUT"]

    def inny_timeout(wlasnosci):
        for w in wlasnosci:
            if w["name"] == "TIMEOUT":
                w["value"] = limit / 2

    # (co, zmiana własności pierwszego testu, TIMEOUT, który sprawdzenie ma wskazać)
    zepsute = [("bez TIMEOUT", bez_timeout, None), ("TIMEOUT z innej liczby", inny_timeout, limit / 2)]
    for opis, zmiana, wartosc in zepsute:
        kopia = json.loads(json.dumps(testy))
        zmiana(kopia[0].setdefault("properties", []))
        wskazane = bez_limitu(kopia, limit)
        if wskazane != [(jeden, wartosc)]:
            nie(f"zepsuta lista testów ({opis}): sprawdzenie wskazało {wskazane}, oczekiwano {jeden}")
        print(f"zepsuta lista testów ({opis}): wskazany {jeden}")


SPRAWDZENIA = {
    "natywne": functools.partial(natywne, ["odpornosc", "interaktywny"]),
    "natywne_pulpit": functools.partial(natywne, ["pulpit"]),
    "sonda_terminala": sonda_terminala,
    "konfiguracja": konfiguracja,
    "presety_werror": presety_werror,
    "presety_testy": presety_testy,
    "limit_testow": limit_testow,
}

if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__)
