#!/usr/bin/env python3
"""Osprzęt testów na znanych wejściach: to, co na dobrej maszynie nigdy nie
zawodzi, więc inne testy nie zauważą, że przestało działać.

pominiete: tests/pominiete.py na małych raportach JUnit w układzie ctest:
  pominięte testy z ostatnią linią wyjścia jako powodem, bez przeszłych
  i nieudanych; raport starszy od znacznika --przed pomija; bez raportu
  --podsumowanie kończy się wynikiem 0, a zwykły tryb błędem; --podsumowanie
  zawsze wynikiem 0.
ctest_custom: polecenia, które CTestCustom.cmake katalogu budowania daje
  ctest przed testami i po nich, wołają pominiete.py z --przed i --podsumowanie
  na raporcie, który piszą presety; uruchomione na raporcie próbnym działają
  jak przebieg ctest; przy KALENDARZ_CTEST_SAMA_LISTA ich nie ma.
blokada_dpkg: decyzja o powtórzeniu autopkgtest (tests/blokada_dpkg.sh) na
  znanych liniach dziennika: przegrana o blokadę dpkg to powtórzenie, inny
  błąd i sukces nie.

porownanie: tests/przebiegi.py porownaj i tests/porownaj.sh na znanych złych
  wyjściach: różnica odrzucona z pierwszym różnym bajtem, zły wynik programu
  odrzucony, dobre wyjście przyjęte.
granice: brak_granic na znanych odpowiedziach (bez najwiecej + 1, bez
  najmniej - 1, bez samych granic) i przypadek rok bez najwiecej + 1.
pominiecie: pomin i brak_pakietu w Pythonie i w powłoce dają POMINIETY albo
  błąd, jak każe wartość KALENDARZ_WSZYSTKO_ZAINSTALOWANE; ctest widzi
  POMINIETY jako pominięcie, a każdy test z SKIP_RETURN_CODE ma właśnie ten.
emulator: wykrywanie emulatora przy programie wprost, przez dowiązanie
  i przez dowiązany katalog budowania: żadnego emulatora; fałszywy emulator
  wykryty.
cele: tabela celów i jej zepsute kopie (linia dwa razy, cel bez .in, .in bez
  celu, linia złej postaci) tym kodem, który czyta CMake; ctest ma test
  każdego przypadku.
odswiezanie: tests/odswiez_przebiegi.sh na kopii źródeł: buduje program
  przed przebiegami, zapisuje wyjścia przed ekranem, a przy każdej odmowie
  (granice, kształt, uruchomienie z ctest) nie zmienia żadnego pliku.
podrecznik: sprawdzenie podrecznik z tests/wydanie.py z podróbką groff, która
  dzieli słowo tylko przy jednej szerokości: każda szerokość z jego listy
  odrzucona.
wydania: każdy wpis WYDANIA to commit z historii z tą wersją w project(),
  a archiwum.sh WERSJA robi archiwum właśnie z niego; zepsute kopie WYDANIA
  odrzucone.
odswiezanie i wydania są tylko w źródłach z historią git (nie w archiwum wydania).

Użycie: osprzet.py --lista
        osprzet.py NAZWA_SPRAWDZENIA ŹRÓDŁA KATALOG_BUDOWANIA CMAKE CTEST PROGRAM
"""

import functools
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
from xml.sax.saxutils import escape

import wydanie
from wspolne import POMINIETY, Blad, brak_pakietu, nie, pomin, rejestr, uruchom as uruchom_do_konca

TESTY = os.path.dirname(os.path.abspath(__file__))
POMINIETE_PY = os.path.join(TESTY, "pominiete.py")


def junit(przypadki):
    """Raport JUnit w układzie, który pisze ctest --output-junit:
    przypadki to (nazwa, status, wyjście); notrun to pominięty (wynik POMINIETY)."""
    czesci = []
    for nazwa, status, wyjscie in przypadki:
        wnetrze = {"fail": '\t\t<failure message=""/>\n',
                   "notrun": f'\t\t<skipped message="SKIP_RETURN_CODE={POMINIETY}"/>\n'}.get(status, "")
        czesci.append(f'\t<testcase name="{nazwa}" classname="{nazwa}" time="0.01" status="{status}">\n'
                      f"{wnetrze}\t\t<system-out>{escape(wyjscie)}</system-out>\n\t</testcase>\n")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)"\n\ttests="%d"\n\t>\n%s'
            "</testsuite>" % (len(przypadki), "".join(czesci)))


# Raport jednego przebiegu i to, co z niego ma wyjść: linie „NAZWA: powód”.
RAPORT = junit([
    ("przebieg.dobry", "run", "wszystko dobrze\n"),
    ("przebieg.zly", "fail", "BŁĄD: inne wyjście\n"),
    ("odpornosc.pominiety", "notrun", "sprawdzam\npominięte: brak narzędzia x (pakiet x)\n"),
    ("pulpit.pominiety", "notrun", "start\npominięte: brak Xvfb\n\n"),
    ("pulpit.znaki", "notrun", "pominięte: <brak> & „cudzysłów”\n"),
])
POMINIETE = {
    "odpornosc.pominiety: pominięte: brak narzędzia x (pakiet x)",
    "pulpit.pominiety: pominięte: brak Xvfb",
    "pulpit.znaki: pominięte: <brak> & „cudzysłów”",
}
NIE_POMINIETE = ("przebieg.dobry", "przebieg.zly")
BEZ_POMINIETYCH = junit([("przebieg.dobry", "run", "dobrze\n"), ("przebieg.zly", "fail", "źle\n")])


def uruchom(polecenie, **opcje):
    wynik = uruchom_do_konca(polecenie, stdin=subprocess.DEVNULL, check=False, **opcje)
    if "Traceback" in wynik.stderr:
        raise Blad(f"{' '.join(polecenie)}: wyjątek Pythona zamiast komunikatu:\n{wynik.stderr}")
    return wynik


def zapisz(sciezka, tresc, wiek_s=0):
    """Plik z treścią; wiek_s > 0: czas zmiany tyle sekund temu."""
    with open(sciezka, "w", encoding="utf-8") as plik:
        plik.write(tresc)
    if wiek_s:
        czas = os.stat(sciezka).st_mtime - wiek_s
        os.utime(sciezka, (czas, czas))


def linie_pominietych(wyjscie, z_naglowkiem):
    """Linie „NAZWA: powód” z wyjścia pominiete.py; --podsumowanie ma przed
    nimi nagłówek (pierwsza niepusta linia), a linie z wcięciem."""
    linie = [linia.strip() for linia in wyjscie.splitlines() if linia.strip()]
    if z_naglowkiem:
        if not linie:
            raise Blad("--podsumowanie nic nie wypisało, a raport ma pominięte testy")
        linie = linie[1:]
    return set(linie)


def sprawdz_liste(opis, wynik, z_naglowkiem):
    if wynik.returncode != 0:
        raise Blad(f"{opis}: wynik {wynik.returncode}, oczekiwano 0: {wynik.stdout}{wynik.stderr}")
    linie = linie_pominietych(wynik.stdout, z_naglowkiem)
    if linie != POMINIETE:
        raise Blad(f"{opis}: pominięte {sorted(linie)}, oczekiwano {sorted(POMINIETE)}")
    for nazwa in NIE_POMINIETE:
        if nazwa in wynik.stdout:
            raise Blad(f"{opis}: na liście pominiętych jest {nazwa}, który nie był pominięty")


def sprawdz_nic(opis, wynik):
    if wynik.returncode != 0 or wynik.stdout.strip():
        raise Blad(f"{opis}: wynik {wynik.returncode} i wyjście {wynik.stdout!r}, oczekiwano 0 i nic")


def sprawdz_wynik(opis, wynik, zero):
    if (wynik.returncode == 0) != zero:
        raise Blad(f"{opis}: wynik {wynik.returncode}: {wynik.stdout}{wynik.stderr}")


# Przypadki pominiete.py: (po co, raport: treść albo None, wiek raportu w s,
# znacznik: wiek w s albo None, argumenty przed raportem, ocena wyniku).
PRZYPADKI = [
    ("zwykły tryb: każdy pominięty z ostatnią linią wyjścia jako powodem, bez przeszłych i nieudanych",
     RAPORT, 0, 60, [], lambda o, w: sprawdz_liste(o, w, False)),
    ("--podsumowanie po przebiegu: nagłówek i te same linie, wynik 0",
     RAPORT, 0, 60, ["--podsumowanie"], lambda o, w: sprawdz_liste(o, w, True)),
    ("--podsumowanie z raportem starszym od znacznika (raport innego przebiegu): nic, wynik 0",
     RAPORT, 120, 60, ["--podsumowanie"], sprawdz_nic),
    ("--podsumowanie bez pominiętych: nic, wynik 0",
     BEZ_POMINIETYCH, 0, 60, ["--podsumowanie"], sprawdz_nic),
    ("--podsumowanie bez raportu (ctest bez JUnit): nic, wynik 0",
     None, 0, 60, ["--podsumowanie"], sprawdz_nic),
    ("--podsumowanie z nieczytelnym raportem: wynik 0",
     "<testsuite><testcase", 0, 60, ["--podsumowanie"],
     lambda o, w: sprawdz_wynik(o, w, zero=True)),
    ("zwykły tryb bez raportu: błąd, bo CI nie może wziąć braku raportu za brak pominięć",
     None, 0, 60, [],
     lambda o, w: sprawdz_wynik(o, w, zero=False)),
]


def pominiete(*_):
    bledy = []
    for opis, raport, wiek, wiek_znacznika, argumenty, ocena in PRZYPADKI:
        with tempfile.TemporaryDirectory() as katalog:
            sciezka = os.path.join(katalog, "wyniki-testow.xml")
            if wiek_znacznika is not None:
                zapisz(sciezka + ".przed", "", wiek_znacznika)
            if raport is not None:
                zapisz(sciezka, raport, wiek)
            try:
                ocena(opis, uruchom([sys.executable, POMINIETE_PY, *argumenty, sciezka]))
                print(f"dobrze: {opis}")
            except Blad as blad:
                bledy.append(str(blad))
    if bledy:
        nie("\nBŁĄD: ".join(bledy))


def polecenia_ctest_custom(budowanie, cmake, srodowisko):
    """(przed testami, po testach) z CTestCustom.cmake, tak jak je czyta ctest:
    plik wykonany przez cmake -P, każda zmienna zapisana do osobnego pliku."""
    with tempfile.TemporaryDirectory() as katalog:
        skrypt = os.path.join(katalog, "czytaj.cmake")
        zapisz(skrypt, f'include("{os.path.join(budowanie, "CTestCustom.cmake")}")\n'
                       f'file(WRITE "{katalog}/przed" "${{CTEST_CUSTOM_PRE_TEST}}")\n'
                       f'file(WRITE "{katalog}/po" "${{CTEST_CUSTOM_POST_TEST}}")\n')
        wynik = uruchom([cmake, "-P", skrypt], env=srodowisko)
        if wynik.returncode != 0:
            raise Blad(f"cmake -P z CTestCustom.cmake: wynik {wynik.returncode}: {wynik.stderr}")
        polecenia = []
        for nazwa in ("przed", "po"):
            with open(os.path.join(katalog, nazwa), encoding="utf-8") as plik:
                polecenia.append(plik.read())
    return tuple(polecenia)


def raport_presetow(zrodla):
    """Nazwy raportu JUnit (outputJUnitFile) presetów testów z CMakePresets.json."""
    with open(os.path.join(zrodla, "CMakePresets.json"), encoding="utf-8") as plik:
        presety = json.load(plik)["testPresets"]
    nazwy = {p["output"]["outputJUnitFile"] for p in presety if "outputJUnitFile" in p.get("output", {})}
    if not nazwy:
        raise Blad("CMakePresets.json: żaden preset testów nie pisze raportu JUnit (outputJUnitFile)")
    return nazwy


def ctest_custom(zrodla, budowanie, cmake, *_):
    bez_listy = {k: v for k, v in os.environ.items() if k != "KALENDARZ_CTEST_SAMA_LISTA"}
    przed, po = polecenia_ctest_custom(budowanie, cmake, bez_listy)
    sama_lista = polecenia_ctest_custom(budowanie, cmake, dict(bez_listy, KALENDARZ_CTEST_SAMA_LISTA="1"))
    if sama_lista != ("", ""):
        raise Blad(f"z KALENDARZ_CTEST_SAMA_LISTA CTestCustom.cmake wciąż daje polecenia {sama_lista}:"
                   " psułyby ctest --show-only=json-v1")
    przed, po = shlex.split(przed), shlex.split(po)
    if len(przed) != 4 or len(po) != 4 or przed[2] != "--przed" or po[2] != "--podsumowanie":
        raise Blad(f"CTestCustom.cmake: oczekiwano PYTHON pominiete.py --przed|--podsumowanie RAPORT,"
                   f" jest przed testami {przed}, po testach {po}")
    for polecenie in (przed, po):
        if os.path.realpath(polecenie[1]) != os.path.realpath(POMINIETE_PY):
            raise Blad(f"CTestCustom.cmake woła {polecenie[1]}, a nie {POMINIETE_PY}")
    if przed[3] != po[3]:
        raise Blad(f"CTestCustom.cmake: znacznik przy {przed[3]}, a podsumowanie z {po[3]}")
    oczekiwane = {os.path.join(os.path.realpath(budowanie), nazwa) for nazwa in raport_presetow(zrodla)}
    if os.path.realpath(po[3]) not in oczekiwane:
        raise Blad(f"CTestCustom.cmake czyta raport {po[3]}, a presety piszą {sorted(oczekiwane)}")
    print(f"CTestCustom.cmake: --przed i --podsumowanie na {po[3]}")
    # Budowanie pakietu pisze raport tak samo nazwany: CI czyta go stamtąd (archiwum wydania nie ma debian/).
    reguly = os.path.join(zrodla, "debian", "rules")
    if os.path.exists(reguly):
        with open(reguly, encoding="utf-8") as plik:
            w_regulach = set(re.findall(r"--output-junit (\S+)", plik.read()))
        if w_regulach != raport_presetow(zrodla):
            raise Blad(f"debian/rules pisze raport JUnit {sorted(w_regulach)},"
                       f" a presety {sorted(raport_presetow(zrodla))}")
        print(f"debian/rules: raport JUnit {', '.join(sorted(w_regulach))} jak w presetach")

    # Te same polecenia na raporcie próbnym, w kolejności ctest: przed, testy
    # (nowy raport), po; potem przebieg bez raportu JUnit: stary raport milczy.
    with tempfile.TemporaryDirectory() as katalog:
        raport = os.path.join(katalog, "wyniki-testow.xml")
        zapisz(raport, RAPORT, 120)
        wynik = uruchom([*przed[:3], raport])
        if wynik.returncode != 0 or not os.path.exists(raport + ".przed") or not os.path.exists(raport):
            raise Blad(f"polecenie przed testami: wynik {wynik.returncode}, oczekiwano 0, znacznika"
                       f" {raport}.przed i nieusuniętego raportu: {wynik.stdout}{wynik.stderr}")
        sprawdz_nic("po testach, gdy raport jest z wcześniejszego przebiegu", uruchom([*po[:3], raport]))
        zapisz(raport, RAPORT)
        sprawdz_liste("po testach z nowym raportem", uruchom([*po[:3], raport]), True)
        uruchom([*przed[:3], raport])
        os.utime(raport + ".przed", (os.stat(raport).st_mtime + 5,) * 2)
        sprawdz_nic("po testach bez nowego raportu", uruchom([*po[:3], raport]))
    print("polecenia CTestCustom.cmake na raporcie próbnym: jak trzeba")


# Linie dziennika autopkgtest: (po co, wynik autopkgtest, dziennik, czy powtórzyć).
DZIENNIKI = [
    ("dpkg przegrał o blokadę frontendu: powtórzyć", 12,
     "dpkg: error: dpkg frontend lock was locked by another process with pid 4242\n"
     "Note: removing the lock file is always wrong, and can end up damaging the\n", True),
    ("apt nie dostał blokady /var/lib/dpkg/lock: powtórzyć", 16,
     "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)\n", True),
    ("test nie przeszedł: nie powtarzać", 4,
     "rozmowy              FAIL non-zero exit status 1\nprzebiegi            PASS\n", False),
    ("błąd środowiska bez blokady: nie powtarzać", 16,
     "autopkgtest [12:00:00]: ERROR: testbed failure: cannot send to testbed\n", False),
    ("sukces, choć apt czekał na blokadę: nie powtarzać", 0,
     "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242\n"
     "rozmowy              PASS\n", False),
    ("sukces: nie powtarzać", 0, "przebiegi            PASS\nrozmowy              PASS\n", False),
]


def blokada_dpkg(zrodla, *_):
    funkcje = os.path.join(zrodla, "tests", "blokada_dpkg.sh")
    bledy = []
    with tempfile.TemporaryDirectory() as katalog:
        for opis, kod, dziennik, powtorzyc in DZIENNIKI:
            sciezka = os.path.join(katalog, "autopkgtest.log")
            zapisz(sciezka, dziennik)
            wynik = uruchom(["bash", "-euc", '. "$0"; if autopkgtest_ponowic "$1" "$2"; then echo tak;'
                             ' else echo nie; fi', funkcje, str(kod), sciezka])
            odpowiedz = wynik.stdout.strip()
            if wynik.returncode != 0 or odpowiedz not in ("tak", "nie"):
                bledy.append(f"{opis}: autopkgtest_ponowic nie dało odpowiedzi (wynik {wynik.returncode}):"
                             f" {wynik.stdout}{wynik.stderr}")
            elif (odpowiedz == "tak") != powtorzyc:
                bledy.append(f"{opis}: autopkgtest_ponowic mówi „{odpowiedz}”")
            else:
                print(f"dobrze: {opis}")
    if bledy:
        nie("\nBŁĄD: ".join(bledy))


# ---- Przebiegi, pominięcia, wykrywanie emulatora, odświeżanie, wydania ----

PRZEBIEGI = os.path.join(TESTY, "przebiegi")
PRZEBIEGI_PY = os.path.join(TESTY, "przebiegi.py")


def wiersze(tabela):
    """Wiersze (opis, funkcja bez argumentów zwracająca opis błędu albo None)
    po kolei; każdy błąd wypisany, na końcu wynik 1, gdy był jakiś."""
    bledy = []
    for opis, wiersz in tabela:
        blad = wiersz()
        if blad:
            bledy.append(f"{opis}: {blad}")
        else:
            print(f"dobrze: {opis}")
    if bledy:
        nie("\nBŁĄD: ".join(bledy))


def kopia_przebiegow(katalog):
    cel = os.path.join(katalog, "przebiegi")
    shutil.copytree(PRZEBIEGI, cel)
    return cel


def czytaj(sciezka):
    with open(sciezka, "rb") as plik:
        return plik.read()


def pisz(sciezka, tresc):
    with open(sciezka, "wb") as plik:
        plik.write(tresc)


# Zepsute oczekiwane wyjście przyklad.out: (po co, zmiana bajtów, pierwszy
# różny bajt od 0 (albo funkcja długości dobrego), None: przyjęte, albo tekst
# komunikatu; wynik programu).
def w_bajcie(i):
    return lambda b: b[:i] + bytes([b[i] ^ 1]) + b[i + 1:]


WYJSCIA = [
    ("dobre wyjście przyjęte", lambda b: b, None, 0),
    ("jeden bajt w środku inny", w_bajcie(100), 100, 0),
    ("pierwszy bajt inny", w_bajcie(0), 0, 0),
    ("oczekiwane krótsze (program pisze za dużo)", lambda b: b[:-7], lambda n: n - 7, 0),
    ("oczekiwane dłuższe o bajt (program pisze za mało)", lambda b: b + b"x", lambda n: n, 0),
    ("puste oczekiwane", lambda b: b"", "różnica od bajtu 0:", 0),
    ("dobre wyjście, ale wynik programu 3", lambda b: b, "wynik programu: 3", 3),
]


def porownanie(_zrodla, _budowanie, _cmake, _ctest, program):
    with tempfile.TemporaryDirectory() as katalog:
        przebiegi = kopia_przebiegow(katalog)
        wejscie, oczekiwane = os.path.join(przebiegi, "przyklad.in"), os.path.join(przebiegi, "przyklad.out")
        dobre = czytaj(oczekiwane)
        zly_wynik = os.path.join(katalog, "zly_wynik")
        zapisz(zly_wynik, f'#!/bin/sh\n"{program}"\nexit 3\n')
        os.chmod(zly_wynik, 0o755)

        def wiersz(zmiana, roznica, wynik_programu):
            pisz(oczekiwane, zmiana(dobre))
            uruchamiany = zly_wynik if wynik_programu else program
            bledy = []
            for kto, polecenie in (("przebiegi.py", [sys.executable, PRZEBIEGI_PY, "porownaj"]),
                                   ("porownaj.sh", ["sh", os.path.join(TESTY, "porownaj.sh")])):
                wynik = uruchom([*polecenie, uruchamiany, wejscie, oczekiwane])
                if roznica is None:
                    if wynik.returncode != 0:
                        bledy.append(f"{kto} odrzuca dobre wyjście: {wynik.stdout}{wynik.stderr}")
                    continue
                if wynik.returncode == 0:
                    bledy.append(f"{kto} przyjmuje złe wyjście (wynik 0)")
                    continue
                if isinstance(roznica, str):
                    if kto == "przebiegi.py" and roznica not in wynik.stdout:
                        bledy.append(f"{kto}: brak „{roznica}” w {wynik.stdout[:300]!r}")
                    continue
                bajt = roznica(len(dobre)) if callable(roznica) else roznica
                # Oba liczą bajty od 0.
                if f"różnica od bajtu {bajt}:" not in wynik.stdout:
                    bledy.append(f"{kto}: brak „różnica od bajtu {bajt}” w {wynik.stdout[:300]!r}")
            return "; ".join(bledy) or None
        wiersze([(opis, functools.partial(wiersz, zmiana, roznica, wynik_programu))
                 for opis, zmiana, roznica, wynik_programu in WYJSCIA])


def granice(_zrodla, _budowanie, _cmake, _ctest, program):
    import przebiegi  # pylint: disable=import-outside-toplevel
    from teksty import DZIEN, ROK  # pylint: disable=import-outside-toplevel
    mn, mx = ROK.najmniej, ROK.najwiecej
    pelne = [(mn - 1, "odrzucona"), (mn, "przyjęta"), (mx, "przyjęta"), (mx + 1, "odrzucona")]
    # (po co, pole, rodzaj, odpowiedzi, czego ma brakować)
    tabela = [
        ("wszystkie granice roku", ROK, "", pelne, []),
        ("bez najwiecej + 1", ROK, "", pelne[:3], [f"{mx + 1} odrzucona"]),
        ("najwiecej + 1 przyjęte", ROK, "", [*pelne[:3], (mx + 1, "przyjęta")], [f"{mx + 1} odrzucona"]),
        ("bez najmniej - 1", ROK, "", pelne[1:], [f"{mn - 1} odrzucona"]),
        ("bez najmniej", ROK, "", [pelne[0], *pelne[2:]], [f"{mn} przyjęta"]),
        ("najwiecej odrzucone", ROK, "", [*pelne[:2], (mx, "odrzucona"), pelne[3]], [f"{mx} przyjęta"]),
        ("dzień od 0: najmniej - 1 to już nie liczba", DZIEN, "",
         [(0, "przyjęta"), (DZIEN.najwiecej, "przyjęta"), (DZIEN.najwiecej + 1, "odrzucona")], []),
        ("2^32 + najwiecej odrzucone", ROK, "2^32", [(mx + 2**32, "odrzucona")], None),
        ("2^32 + najwiecej przyjęte", ROK, "2^32", [(mx + 2**32, "przyjęta")], "brak"),
        ("2^32 + najwiecej + 1 zamiast 2^32 + najwiecej", ROK, "2^32", [(mx + 1 + 2**32, "odrzucona")], "brak"),
    ]

    def wiersz(pole, rodzaj, dane, oczekiwane):
        brak = przebiegi.brak_granic(pole, rodzaj, dane)
        if oczekiwane is None or oczekiwane == "brak":
            return None if bool(brak) == (oczekiwane == "brak") else f"brak_granic daje {brak}"
        return None if brak == oczekiwane else f"brak_granic daje {brak}, oczekiwano {oczekiwane}"

    def rok_bez_najwiecej_plus_1():
        with tempfile.TemporaryDirectory() as katalog:
            kopia = kopia_przebiegow(katalog)
            wejscie = os.path.join(kopia, "rok.in")
            linie = czytaj(wejscie).split(b"\n")
            if str(mx + 1).encode() not in linie:
                return f"rok.in nie ma odpowiedzi {mx + 1}"
            pisz(wejscie, b"\n".join(str(mx).encode() if l == str(mx + 1).encode() else l for l in linie))
            wynik = uruchom([sys.executable, PRZEBIEGI_PY, "porownaj", program, wejscie,
                             os.path.join(kopia, "rok.out")])
            if wynik.returncode == 0 or not re.search(rf"brak odpowiedzi [^(]*\b{mx + 1} odrzucona", wynik.stdout):
                return f"przyjęty albo bez opisu granic (wynik {wynik.returncode}): {wynik.stdout[:400]}"
        return None
    wiersze([*((opis, functools.partial(wiersz, *reszta)) for opis, *reszta in tabela),
             ("przypadek rok z najwiecej zamiast najwiecej + 1 odrzucony z opisem granic",
              rok_bez_najwiecej_plus_1)])


# (po co, polecenie, wartość KALENDARZ_WSZYSTKO_ZAINSTALOWANE albo None, wynik)
POMIN_PY = [sys.executable, "-c", "import sys; sys.path.insert(0, sys.argv[1]); import wspolne;"
            " wspolne.pomin('pominięte: powód')", TESTY]
BRAK_PY = [sys.executable, "-c", "import sys; sys.path.insert(0, sys.argv[1]); import wspolne;"
           " wspolne.brak_pakietu([('x', 'pakiet x')])", TESTY]
POMIN_SH = ["sh", "-c", '. "$0"; pomin "powód"', os.path.join(TESTY, "wspolne.sh")]
BRAK_SH = ["sh", "-c", '. "$0"; brak_pakietu "x (pakiet x)"', os.path.join(TESTY, "wspolne.sh")]
POMINIECIA = [
    ("pomin w Pythonie", POMIN_PY, None, POMINIETY),
    ("pomin w powłoce", POMIN_SH, None, POMINIETY),
    ("pomin w Pythonie przy budowaniu pakietu: dalej pominięcie", POMIN_PY, "1", POMINIETY),
    ("brak_pakietu w Pythonie poza budowaniem pakietu", BRAK_PY, None, POMINIETY),
    ("brak_pakietu w Pythonie z pustą zmienną", BRAK_PY, "", POMINIETY),
    ("brak_pakietu w Pythonie przy budowaniu pakietu: błąd", BRAK_PY, "1", 1),
    ("brak_pakietu w powłoce poza budowaniem pakietu", BRAK_SH, None, POMINIETY),
    ("brak_pakietu w powłoce z pustą zmienną", BRAK_SH, "", POMINIETY),
    ("brak_pakietu w powłoce przy budowaniu pakietu: błąd", BRAK_SH, "1", 1),
]


def pominiecie(_zrodla, budowanie, _cmake, ctest, _program):
    def wiersz(polecenie, wartosc, oczekiwany):
        srodowisko = {k: v for k, v in os.environ.items() if k != "KALENDARZ_WSZYSTKO_ZAINSTALOWANE"}
        if wartosc is not None:
            srodowisko["KALENDARZ_WSZYSTKO_ZAINSTALOWANE"] = wartosc
        wynik = uruchom(polecenie, env=srodowisko)
        if wynik.returncode != oczekiwany:
            return f"wynik {wynik.returncode}, oczekiwano {oczekiwany}: {wynik.stdout}{wynik.stderr}"
        if oczekiwany == POMINIETY and not wynik.stdout.strip().splitlines()[-1].startswith("pominięte: "):
            return f"ostatnia linia to nie powód pominięcia: {wynik.stdout!r}"
        return None

    def w_ctest():
        # Mały katalog testów ctest: pomin z Pythona i z powłoki z SKIP_RETURN_CODE.
        with tempfile.TemporaryDirectory() as katalog:
            testy = []
            for nazwa, polecenie in (("python", POMIN_PY), ("powloka", POMIN_SH)):
                testy.append(f"add_test({nazwa} {' '.join(f'[=[{c}]=]' for c in polecenie)})\n"
                             f"set_tests_properties({nazwa} PROPERTIES SKIP_RETURN_CODE {POMINIETY})\n")
            zapisz(os.path.join(katalog, "CTestTestfile.cmake"), "".join(testy))
            wynik = uruchom([ctest, "--test-dir", katalog], env=dict(os.environ, KALENDARZ_CTEST_SAMA_LISTA="1"))
            if wynik.stdout.count("Skipped") < 2 or wynik.returncode != 0:
                return f"ctest nie widzi dwóch pominięć (wynik {wynik.returncode}): {wynik.stdout}"
        return None

    def kody_w_ctest():
        wynik = uruchom([ctest, "--show-only=json-v1", "--test-dir", budowanie],
                        env=dict(os.environ, KALENDARZ_CTEST_SAMA_LISTA="1"))
        inne = []
        for test in json.loads(wynik.stdout)["tests"]:
            for wlasnosc in test.get("properties", []):
                if wlasnosc["name"] == "SKIP_RETURN_CODE" and wlasnosc["value"] != POMINIETY:
                    inne.append(f"{test['name']}={wlasnosc['value']}")
        return f"SKIP_RETURN_CODE inny niż {POMINIETY}: {inne}" if inne else None

    wiersze([*((opis, functools.partial(wiersz, *reszta)) for opis, *reszta in POMINIECIA),
             ("pomin w ctest z SKIP_RETURN_CODE z tests/wspolne.sh to pominięcie", w_ctest),
             ("każdy SKIP_RETURN_CODE w tym budowaniu to POMINIETY", kody_w_ctest)])


def emulator(_zrodla, _budowanie, _cmake, _ctest, program):
    program = os.path.abspath(program)
    from wspolne import BladWykrywania, wykryty_emulator  # pylint: disable=import-outside-toplevel

    def wiersz(jak, oczekiwany):
        with tempfile.TemporaryDirectory() as katalog:
            polecenie, sciezka = jak(katalog)
            try:
                wykryty = wykryty_emulator(polecenie, sciezka, natywne=True)
            except BladWykrywania as blad:
                wykryty = f"błąd wykrywania: {blad}"
            if (wykryty is None) != (oczekiwany is None):
                return f"wykryto {wykryty!r}, oczekiwano {oczekiwany or 'żadnego emulatora'}"
        return None

    def dowiazanie(katalog):
        link = os.path.join(katalog, "kalendarz")
        os.symlink(program, link)
        return [link], link

    def dowiazany_katalog(katalog):
        link = os.path.join(katalog, "budowanie")
        os.symlink(os.path.dirname(program), link)
        sciezka = os.path.join(link, os.path.basename(program))
        return [sciezka], sciezka

    def falszywy(_katalog):
        return ["sh", "-c", '"$0"; exit $?', program], program

    wiersze([("program wprost: bez emulatora", functools.partial(wiersz, lambda _k: ([program], program), None)),
             ("program przez dowiązanie: bez emulatora", functools.partial(wiersz, dowiazanie, None)),
             ("katalog budowania przez dowiązanie: bez emulatora",
              functools.partial(wiersz, dowiazany_katalog, None)),
             ("fałszywy emulator (powłoka) wykryty", functools.partial(wiersz, falszywy, "emulator"))])


# Zepsute kopie tabeli celów: (po co, zmiana katalogu, fragment komunikatu).
def dopisz_cel(linia):
    def zmien(katalog):
        with open(os.path.join(katalog, "cele"), "a", encoding="utf-8") as plik:
            plik.write(linia + "\n")
    return zmien


ZEPSUTE_CELE = [
    ("przypadek opisany dwa razy", dopisz_cel("przyklad  -  drugi opis"), "opisany dwa razy"),
    ("cel bez .in", dopisz_cel("nie_ma_takiego  -  przypadek, którego nie ma"), "cel bez przebiegu"),
    (".in bez celu", lambda k: pisz(os.path.join(k, "nowy.in"), b"x\n"), "nowy.in: brak celu"),
    ("linia bez celu", dopisz_cel("przyklad -"), "nie ma postaci"),
    ("linia z wielkimi literami w nazwie", dopisz_cel("Przyklad2  -  cel"), "nie ma postaci"),
]


def cele(_zrodla, budowanie, _cmake, ctest, _program):
    nazwy = sorted(plik[:-3] for plik in os.listdir(PRZEBIEGI) if plik.endswith(".in"))

    def wiersz(zmiana, fragment):
        with tempfile.TemporaryDirectory() as katalog:
            kopia = kopia_przebiegow(katalog)
            zmiana(kopia)
            wynik = uruchom([sys.executable, PRZEBIEGI_PY, "nazwy", kopia])
        if wynik.returncode == 0 or fragment not in wynik.stderr:
            return f"przyjęte albo bez „{fragment}” (wynik {wynik.returncode}): {wynik.stdout[:200]}{wynik.stderr}"
        return None

    def dobra():
        wynik = uruchom([sys.executable, PRZEBIEGI_PY, "nazwy", PRZEBIEGI])
        return None if wynik.stdout.split() == nazwy else f"nazwy {wynik.stdout.split()}, a pliki .in: {nazwy}"

    def w_ctest():
        wynik = uruchom([ctest, "--show-only=json-v1", "--test-dir", budowanie],
                        env=dict(os.environ, KALENDARZ_CTEST_SAMA_LISTA="1"))
        testy = sorted(t["name"][len("przebieg."):] for t in json.loads(wynik.stdout)["tests"]
                       if t["name"].startswith("przebieg."))
        return None if testy == nazwy else f"testy przebieg.* {testy}, a przypadki {nazwy}"

    wiersze([("tabela celów z repozytorium: nazwy wszystkich .in", dobra),
             ("ctest ma test przebieg.NAZWA każdego przypadku", w_ctest),
             *((f"zepsuta tabela ({opis}) odrzucona", functools.partial(wiersz, zmiana, fragment))
               for opis, zmiana, fragment in ZEPSUTE_CELE)])


def historia(zrodla, po_co):
    """Źródła z historią git; archiwum wydania (np. budowanie pakietu) jej nie
    ma, więc tam sprawdzenie jest pominięte, a brak samego git przy historii
    to brak pakietu."""
    if shutil.which("git") is None:
        if os.path.exists(os.path.join(zrodla, ".git")):
            brak_pakietu([("git", "pakiet git")], po_co)
        pomin(f"pominięte: {zrodla} bez historii git (archiwum wydania): {po_co}")
    if uruchom(["git", "-C", zrodla, "rev-parse", "--verify", "HEAD"]).returncode != 0:
        pomin(f"pominięte: {zrodla} bez historii git (archiwum wydania): {po_co}")


# ---- Odświeżanie na kopii źródeł ----
# Kopia: skrypty testów, przypadki, src/teksty.h, w repozytorium git z jednym
# commitem (z niego odświeżanie czyta dawne wyjścia). cmake w PATH to podróbka,
# która „buduje”, kopiując prawdziwy program na miejsce starego, który pisze
# byle co; doc/zrzut_ekranu.sh to podróbka, która zapamiętuje, jakie wyjścia
# przypadków leżały w chwili rysowania.
STARY_PROGRAM = "#!/bin/sh\ncat >/dev/null\necho stary program\n"
PODROBKA_CMAKE = ('#!/bin/sh\n[ "$1" = --build ] || exit 2\n'
                  'echo zbudowane >>"$KOPIA/dziennik"\ncp "$PROGRAM" "$2/kalendarz"\n')
PODROBKA_ZRZUTU = ('#!/bin/sh\nd=$(dirname "$0")/..\necho "zrzut $1" >>"$d/dziennik"\n'
                   'mkdir -p "$d/przy_zrzucie"\ncp "$d"/tests/przebiegi/*.out "$d/przy_zrzucie/"\n')
SKRYPTY_ODSWIEZANIA = ["odswiez_przebiegi.sh", "przebiegi.py", "teksty.py", "wspolne.py", "wspolne.sh"]


def kopia_zrodel(katalog, zrodla, program, zmiana_zapisanego):
    kopia = os.path.join(katalog, "zrodla")
    os.makedirs(os.path.join(kopia, "src"))
    os.makedirs(os.path.join(kopia, "doc"))
    shutil.copy(os.path.join(zrodla, "src", "teksty.h"), os.path.join(kopia, "src"))
    shutil.copytree(PRZEBIEGI, os.path.join(kopia, "tests", "przebiegi"))
    for skrypt in SKRYPTY_ODSWIEZANIA:
        shutil.copy(os.path.join(TESTY, skrypt), os.path.join(kopia, "tests"))
    zapisz(os.path.join(kopia, "doc", "zrzut_ekranu.sh"), PODROBKA_ZRZUTU)
    zmiana_zapisanego(kopia)
    git = ["git", "-C", kopia, "-c", "user.name=t", "-c", "user.email=t@example.org"]
    for polecenie in (["init", "-q"], ["add", "-A"], ["commit", "-qm", "przebiegi"]):
        uruchom([*git, *polecenie])
    budowanie = os.path.join(katalog, "budowanie")
    narzedzia = os.path.join(katalog, "narzedzia")
    os.makedirs(budowanie)
    os.makedirs(narzedzia)
    zapisz(os.path.join(budowanie, "kalendarz"), STARY_PROGRAM)
    zapisz(os.path.join(narzedzia, "cmake"), PODROBKA_CMAKE)
    for plik in (os.path.join(budowanie, "kalendarz"), os.path.join(narzedzia, "cmake")):
        os.chmod(plik, 0o755)
    srodowisko = {k: v for k, v in os.environ.items()
                  if k not in ("CTEST_INTERACTIVE_DEBUG_MODE", "DASHBOARD_TEST_FROM_CTEST")}
    srodowisko.update(PATH=narzedzia + os.pathsep + os.environ["PATH"], KOPIA=kopia, PROGRAM=program)
    return kopia, budowanie, srodowisko


def stan(kopia):
    """Każdy plik kopii poza .git i __pycache__ (skompilowane skrypty,
    które Python zapisuje sam): ścieżka -> bajty."""
    pliki = {}
    for katalog, podkatalogi, nazwy in os.walk(kopia):
        podkatalogi[:] = [p for p in podkatalogi if p not in (".git", "__pycache__")]
        for nazwa in nazwy:
            sciezka = os.path.join(katalog, nazwa)
            pliki[os.path.relpath(sciezka, kopia)] = czytaj(sciezka)
    return pliki


def bez_wydarzenia(sciezka):
    """Zapisane wyjście z listą o jedno wydarzenie krótszą."""
    from teksty import _T  # pylint: disable=import-outside-toplevel
    tresc = czytaj(sciezka)
    poczatek = tresc.rindex(b"\n" + _T["kolorWydarzenia"])
    koniec = tresc.index(_T["bezKoloru"] + b"\n", poczatek) + len(_T["bezKoloru"]) + 1
    pisz(sciezka, tresc[:poczatek] + tresc[koniec:])


def zmien_zakres_roku(kopia):
    """src/teksty.h z innym zakresem roku (program zostaje ten sam)."""
    sciezka = os.path.join(kopia, "src", "teksty.h")
    pisz(sciezka, czytaj(sciezka).replace(b".najwiecej = 2150", b".najwiecej = 2151"))


def wejscie_bez(nazwa, stara, nowa):
    def zmien(kopia):
        sciezka = os.path.join(kopia, "tests", "przebiegi", f"{nazwa}.in")
        linie = czytaj(sciezka).split(b"\n")
        pisz(sciezka, b"\n".join(nowa if linia == stara else linia for linia in linie))
    return zmien


def wyjscie_zepsute(nazwa):
    def zmien(kopia):
        sciezka = os.path.join(kopia, "tests", "przebiegi", f"{nazwa}.out")
        pisz(sciezka, czytaj(sciezka)[:-5])
    return zmien


def nic(_kopia):
    pass


DAWNY_TEKST = (b"Spr\xc3\xb3buj jeszcze raz", b"Spr\xc3\xb3buj ponownie")


def dawny_tekst(kopia):
    """Zapisany stan z innym brzmieniem komunikatów: w src/teksty.h i w wyjściach."""
    for katalog, rozszerzenie in (("src", ".h"), (os.path.join("tests", "przebiegi"), ".out")):
        for plik in os.listdir(os.path.join(kopia, katalog)):
            if plik.endswith(rozszerzenie):
                sciezka = os.path.join(kopia, katalog, plik)
                pisz(sciezka, czytaj(sciezka).replace(*DAWNY_TEKST))


def obecny_tekst(kopia):
    sciezka = os.path.join(kopia, "src", "teksty.h")
    pisz(sciezka, czytaj(sciezka).replace(DAWNY_TEKST[1], DAWNY_TEKST[0]))


# (po co, zmiana przed commitem, zmiana po commicie, środowisko ctest,
#  None: zapisane, albo nazwy przypadków, które odmowa ma wymienić)
ODSWIEZANIE = [
    ("zepsute wyjście przyklad: zbudowany program zapisuje dobre przed zrzutem ekranu",
     nic, wyjscie_zepsute("przyklad"), False, None),
    ("zmieniony sam tekst komunikatów: kształt ten sam, wyjścia zapisane",
     dawny_tekst, obecny_tekst, False, None),
    ("przypadek granic bez najwiecej + 1 i zepsute wyjście obok: odmowa, nic nie zmienione",
     nic, lambda k: (wejscie_bez("rok", b"2151", b"2150")(k), wyjscie_zepsute("przyklad")(k)), False, ["rok"]),
    ("dwa przypadki granic zepsute: oba wymienione",
     nic, lambda k: (wejscie_bez("rok", b"2151", b"2150")(k), wejscie_bez("minuta", b"60", b"59")(k)),
     False, ["minuta", "rok"]),
    ("zakresy bez zmian, a na liście o wydarzenie więcej niż w zapisanym: odmowa",
     lambda k: bez_wydarzenia(os.path.join(k, "tests", "przebiegi", "kolejnosc.out")), nic, False, ["kolejnosc"]),
    ("zmieniony zakres roku, a przypadek dnia pokazuje inaczej: odmowa",
     lambda k: bez_wydarzenia(os.path.join(k, "tests", "przebiegi", "dzien.out")), zmien_zakres_roku, False,
     ["dzien"]),
    ("uruchomione z ctest: odmowa bez budowania", nic, wyjscie_zepsute("przyklad"), True, []),
]


def odswiezanie(zrodla, _budowanie, _cmake, _ctest, program):
    historia(zrodla, "odświeżanie przebiegów czyta zapisane wyjścia z historii")
    dobre = {}
    for plik in os.listdir(PRZEBIEGI):
        if plik.endswith(".in"):
            with open(os.path.join(PRZEBIEGI, plik), "rb") as wejscie:
                dobre[plik[:-3] + ".out"] = subprocess.run([program], stdin=wejscie, capture_output=True,
                                                           timeout=60, check=False).stdout

    def wiersz(przed, po, z_ctest, odmowy):
        with tempfile.TemporaryDirectory() as katalog:
            kopia, budowanie, srodowisko = kopia_zrodel(katalog, zrodla, program, przed)
            po(kopia)
            if z_ctest:
                srodowisko["CTEST_INTERACTIVE_DEBUG_MODE"] = "1"
            przedtem = stan(kopia)
            wynik = uruchom(["sh", os.path.join(kopia, "tests", "odswiez_przebiegi.sh"), budowanie], env=srodowisko)
            potem = stan(kopia)
            dziennik = potem.pop("dziennik", b"").decode()
            wyjscie = wynik.stdout + wynik.stderr
            if odmowy is not None:
                if wynik.returncode == 0:
                    return f"odświeżanie się udało: {wyjscie}"
                zmienione = sorted(p for p in set(przedtem) | set(potem) if przedtem.get(p) != potem.get(p))
                if zmienione:
                    return f"po odmowie zmienione pliki {zmienione}: {wyjscie}"
                if "zrzut" in dziennik:
                    return "po odmowie narysowany ekran"
                if z_ctest and "zbudowane" in dziennik:
                    return "uruchomione z ctest, a jednak buduje"
                brak = [n for n in odmowy if f"{n}:" not in wynik.stderr]
                return f"odmowa nie wymienia {brak}: {wynik.stderr}" if brak else None
            if wynik.returncode != 0:
                return f"wynik {wynik.returncode}: {wyjscie}"
            if not dziennik.startswith("zbudowane\n"):
                return f"program nie zbudowany przed przebiegami: dziennik {dziennik!r}"
            zapisane = {p[len("tests/przebiegi/"):]: t for p, t in potem.items()
                        if p.startswith("tests/przebiegi/") and p.endswith(".out")}
            przy_zrzucie = {p[len("przy_zrzucie/"):]: t for p, t in potem.items() if p.startswith("przy_zrzucie/")}
            if zapisane != dobre:
                inne = sorted(p for p in dobre if zapisane.get(p) != dobre[p])
                return f"zapisane wyjścia inne niż programu: {inne}"
            if przy_zrzucie != dobre:
                return "ekran narysowany, zanim zapisane zostały wyjścia przypadków"
        return None
    wiersze([(opis, functools.partial(wiersz, *reszta)) for opis, *reszta in ODSWIEZANIE])


# ---- Szerokości w sprawdzeniu podrecznik (tests/wydanie.py) ----
# Podróbka groff: stronę z podzielonym słowem daje tylko przy szerokości $W.
PODROBKA_GROFF = """#!/bin/sh
for a; do [ "$a" != "-rLL=${W}n" ] || { printf 'NAZWA\\nsłowo wyp\\342\\200\\220\\n'; exit 0; }; done
for a; do [ "$a" != -z ] || exit 0; done
printf 'NAZWA\\nbez podziałów\\n'
"""


def podrecznik(*_):
    with tempfile.TemporaryDirectory() as katalog:
        zapisz(os.path.join(katalog, "groff"), PODROBKA_GROFF)
        os.chmod(os.path.join(katalog, "groff"), 0o755)

        def wiersz(szerokosc):
            srodowisko = dict(os.environ, PATH=katalog + os.pathsep + os.environ["PATH"], W=str(szerokosc))
            wynik = uruchom([sys.executable, os.path.join(TESTY, "wydanie.py"), TESTY, "0.0.0", "/dev/null",
                             "podrecznik"], env=srodowisko)
            if szerokosc == "brak":
                return None if wynik.returncode == 0 else f"dobra strona odrzucona: {wynik.stdout}{wynik.stderr}"
            if wynik.returncode == 0 or f"przy {szerokosc}n" not in wynik.stderr:
                return f"podział tylko przy {szerokosc}n przyjęty (wynik {wynik.returncode}): {wynik.stderr}"
            return None
        wiersze([("strona bez podziałów przy żadnej szerokości przyjęta", functools.partial(wiersz, "brak")),
                 *((f"podział tylko przy {w}n odrzucony", functools.partial(wiersz, w)) for w in wydanie.SZEROKOSCI)])


# ---- WYDANIA i archiwum.sh ----

def git_w(zrodla, *argumenty):
    return uruchom(["git", "-C", zrodla, *argumenty])


def wersja_w_commicie(zrodla, commit):
    wynik = git_w(zrodla, "show", f"{commit}:CMakeLists.txt")
    znalezione = re.search(r"^ *VERSION (\d+\.\d+\.\d+)$", wynik.stdout, re.M) if wynik.returncode == 0 else None
    return znalezione.group(1) if znalezione else None


def bledy_wydan(zrodla, tekst):
    """Co w treści WYDANIA nie zgadza się z historią: każdy wpis to pełny hash
    commitu, który w historii jest i ma tę wersję w project(); wersje bez
    powtórzeń i rosnące. Brak commitu to błąd: klon, także świeży, ma historię."""
    bledy, wersje = [], []
    for numer, linia in enumerate(tekst.splitlines(), 1):
        if linia.startswith("#") or not linia.strip():
            continue
        pola = linia.split()
        if len(pola) != 2 or not re.fullmatch(r"\d+\.\d+\.\d+", pola[0]) or not re.fullmatch(r"[0-9a-f]{40}", pola[1]):
            bledy.append(f"WYDANIA:{numer}: nie „WERSJA PEŁNY_HASH”: {linia}")
            continue
        wersja, commit = pola
        if git_w(zrodla, "cat-file", "-e", f"{commit}^{{commit}}").returncode != 0:
            bledy.append(f"WYDANIA:{numer}: commitu {commit} wersji {wersja} nie ma w historii")
            continue
        w_commicie = wersja_w_commicie(zrodla, commit)
        if w_commicie != wersja:
            bledy.append(f"WYDANIA:{numer}: {wersja}, a project() w {commit} ma wersję {w_commicie}")
        wersje.append(tuple(int(c) for c in wersja.split(".")))
    if wersje != sorted(set(wersje)):
        bledy.append(f"WYDANIA: wersje nie rosną albo się powtarzają: {wersje}")
    return bledy


def wydania(zrodla, *_):
    with open(os.path.join(zrodla, "WYDANIA"), encoding="utf-8") as plik:
        tekst = plik.read()
    wpisy = [linia.split() for linia in tekst.splitlines() if linia.strip() and not linia.startswith("#")]
    historia(zrodla, "WYDANIA porównuje się z historią")
    if len(wpisy) < 2:
        nie("WYDANIA: mniej niż dwa wydania, zepsutych kopii nie ma z czego zrobić")
    (poprzednia, poprzedni), (ostatnia, ostatni) = wpisy[-2], wpisy[-1]
    zepsute = [
        ("ostatnie wydanie z commitem poprzedniego", tekst.replace(ostatni, poprzedni)),
        ("commit, którego nie ma w historii", tekst.replace(ostatni, "0" * 40)),
        ("skrócony hash", tekst.replace(ostatni, ostatni[:12])),
        ("wersja dwa razy", tekst + f"{ostatnia} {ostatni}\n"),
    ]

    def archiwum(tresc, wersja):
        """(wynik archiwum.sh WERSJA na kopii repozytorium z tym WYDANIA, commit z archiwum)."""
        with tempfile.TemporaryDirectory() as katalog:
            kopia = os.path.join(katalog, "repo")
            # Świeży klon, jak u nowego opiekuna; --shared nie kopiuje obiektów.
            klon = uruchom(["git", "clone", "-q", "--shared", zrodla, kopia])
            if klon.returncode != 0:
                return None, f"git clone: {klon.stderr}"
            shutil.copy(os.path.join(zrodla, "archiwum.sh"), kopia)
            zapisz(os.path.join(kopia, "WYDANIA"), tresc)
            wynik = uruchom(["bash", os.path.join(kopia, "archiwum.sh"), wersja, katalog])
            plik = os.path.join(katalog, f"kalendarz-{wersja}.tar.gz")
            if wynik.returncode != 0 or not os.path.exists(plik):
                return wynik.returncode, wynik.stderr
            with tarfile.open(plik) as tar:
                # git archive zapisuje w nagłówku pax commit, z którego je zrobił.
                return 0, tar.pax_headers.get("comment")

    def wiersz_zgodne():
        bledy = bledy_wydan(zrodla, tekst)
        return "; ".join(bledy) if bledy else None

    def wiersz_zepsute(tresc):
        return None if bledy_wydan(zrodla, tresc) else "sprawdzenie WYDANIA przyjęło zepsutą kopię"

    def wiersz_archiwum(tresc, wersja, commit):
        wynik, co = archiwum(tresc, wersja)
        if commit is None:
            return None if wynik not in (0, None) else f"archiwum.sh zrobiło archiwum (commit {co})"
        if wynik != 0 or co != commit:
            return f"archiwum {wersja}: wynik {wynik}, commit {co}, oczekiwano {commit}"
        return None

    # Wersja, której początek to inna wersja (1.5.1 w 11.5.1), przed prawdziwym wpisem.
    podobna = tekst.replace(f"{ostatnia} {ostatni}", f"1{ostatnia} {poprzedni}\n{ostatnia} {ostatni}")
    wiersze([("WYDANIA zgodne z historią", wiersz_zgodne),
             *((f"zepsute WYDANIA ({opis}) odrzucone", functools.partial(wiersz_zepsute, tresc))
               for opis, tresc in zepsute),
             (f"archiwum.sh {ostatnia} z commitu {ostatni}",
              functools.partial(wiersz_archiwum, tekst, ostatnia, ostatni)),
             (f"archiwum.sh {poprzednia} z commitu {poprzedni}",
              functools.partial(wiersz_archiwum, tekst, poprzednia, poprzedni)),
             (f"archiwum.sh {ostatnia} obok wpisu 1{ostatnia}: dokładnie {ostatnia}",
              functools.partial(wiersz_archiwum, podobna, ostatnia, ostatni)),
             (f"archiwum.sh {ostatnia} z commitem poprzedniego wydania w WYDANIA: odmowa",
              functools.partial(wiersz_archiwum, zepsute[0][1], ostatnia, None))])


SPRAWDZENIA = {"pominiete": pominiete, "ctest_custom": ctest_custom, "blokada_dpkg": blokada_dpkg,
               "porownanie": porownanie, "granice": granice, "pominiecie": pominiecie, "emulator": emulator,
               "cele": cele, "podrecznik": podrecznik}
# Archiwum wydania (i budowanie pakietu z niego) nie ma historii git: nie ma
# tam czego odświeżać ani z czym porównać WYDANIA, więc tych testów tam nie ma,
# zamiast pominięć, których budowanie pakietu nie dopuszcza.
if os.path.exists(os.path.join(TESTY, os.pardir, ".git")):
    SPRAWDZENIA.update(odswiezanie=odswiezanie, wydania=wydania)

if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__)
