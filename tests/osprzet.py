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

Użycie: osprzet.py --lista
        osprzet.py NAZWA_SPRAWDZENIA ŹRÓDŁA KATALOG_BUDOWANIA CMAKE
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

from wspolne import POMINIETY, Blad, rejestr, uruchom as uruchom_do_konca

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


def pominiete(_zrodla, _budowanie, _cmake):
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
        sys.exit("BŁĄD: " + "\nBŁĄD: ".join(bledy))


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


def ctest_custom(zrodla, budowanie, cmake):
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


def blokada_dpkg(zrodla, _budowanie, _cmake):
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
        sys.exit("BŁĄD: " + "\nBŁĄD: ".join(bledy))


SPRAWDZENIA = {"pominiete": pominiete, "ctest_custom": ctest_custom, "blokada_dpkg": blokada_dpkg}

if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__)
