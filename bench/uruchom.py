#!/usr/bin/env python3
"""Benchmark kalendarza na wejściu z pliku: 10^4, 10^5 i 10^6 wydarzeń z listą.

Porównuje program (wypycha wyjście tylko przed czekaniem na wejście i na końcu)
z wariantem bench/wypychaj.cpp, który wypycha je na każdym końcu linii i przed
każdą odpowiedzią; oba z jednego budowania (preset release).
Dla każdej wielkości podaje: wydarzenia na sekundę (mediana kilku przebiegów,
wejście przez potok), wywołania zapisu na wydarzenie (licznik jądra syscw z
/proc/PID/io, w osobnych przebiegach, bo czytany za życia programu, gdy czeka
na zamykający klawisz; tak może go czytać zwykły użytkownik), instrukcje na wydarzenie (valgrind --tool=callgrind) i szczytową
pamięć (maksymalny RSS) na wydarzenie. Wyjście każdego przebiegu musi być
kompletne: bajt po bajcie równe oczekiwanemu.

Potrzebne (pakiety Debiana): cmake, g++, coreutils (cat, head), time (GNU time
w /usr/bin/time), valgrind (bez niego tylko z --bez-callgrind). Gdy czegoś
brakuje, skrypt mówi w jednej linii, który pakiet zainstalować.

Użycie: python3 bench/uruchom.py [--przebiegi N] [--wielkosci 10000,100000,1000000]
                                [--bez-callgrind]
        python3 bench/uruchom.py --sprawdz-opis HACKING.md   (tylko układ tabeli w opisie)
"""

import argparse
import itertools
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

KATALOG = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROBOCZY = os.path.join(KATALOG, "build", "bench")
BUDOWANIE = os.path.join(KATALOG, "build", "release")
PROGRAMY = {
    "kalendarz": os.path.join(BUDOWANIE, "kalendarz"),
    "wypychaj": os.path.join(BUDOWANIE, "bench", "kalendarz_wypychaj"),
}
GNU_TIME = "/usr/bin/time"

sys.path.insert(0, os.path.join(KATALOG, "tests"))
from odpornosc import zapisy_przed_zamykajacym_klawiszem  # noqa: E402
from teksty import wiele_wydarzen  # noqa: E402


def zakoncz(komunikat):
    """Jedna linia po polsku na stderr i wynik 1, bez śladu wywołań Pythona."""
    print(f"bench: {komunikat}", file=sys.stderr)
    sys.exit(1)


def sprawdz_narzedzia(z_callgrind):
    """Każde brakujące narzędzie z pakietem Debiana, który je daje."""
    potrzebne = [("cmake", "cmake"), ("c++", "g++"), ("cat", "coreutils"), ("head", "coreutils")]
    if z_callgrind:
        potrzebne.append(("valgrind", "valgrind"))
    brak = [(narzedzie, pakiet) for narzedzie, pakiet in potrzebne if shutil.which(narzedzie) is None]
    # Szczytowy RSS mierzy GNU time; wbudowane time powłoki tego nie umie.
    if not os.access(GNU_TIME, os.X_OK):
        brak.append((GNU_TIME, "time"))
    # Wszystkie braki naraz: jedna instalacja zamiast kilku prób.
    if brak:
        pakiety = " ".join(dict.fromkeys(pakiet for _, pakiet in brak))
        zakoncz(f"brak programów {', '.join(n for n, _ in brak)}: zainstaluj pakiety Debiana "
                f"(apt-get install {pakiety})")


def zbuduj():
    for polecenie in (["cmake", "--preset", "release"],
                      ["cmake", "--build", "--preset", "release",
                       "--target", "kalendarz", "kalendarz_wypychaj"]):
        # Wyjście CMake tylko przy błędzie: wtedy widać, co poszło nie tak.
        wynik = subprocess.run(polecenie, cwd=KATALOG, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, check=False)
        if wynik.returncode != 0:
            sys.stderr.write(wynik.stdout)
            zakoncz(f"nieudane {' '.join(polecenie)} (wynik {wynik.returncode})")


def przygotuj(n):
    """Plik wejścia z n wydarzeniami i oczekiwane wyjście."""
    wejscie, wyjscie = wiele_wydarzen(n)
    sciezka = os.path.join(ROBOCZY, f"wejscie_{n}.txt")
    with open(sciezka, "wb") as plik:
        plik.write(wejscie)
    return sciezka, wyjscie


def uruchom_przez_potok(polecenie, sciezka, wyjscie):
    wejscie = open(sciezka, "rb")
    cat = subprocess.Popen(["cat"], stdin=wejscie, stdout=subprocess.PIPE)
    wejscie.close()
    proces = subprocess.Popen(polecenie, stdin=cat.stdout, stdout=wyjscie)
    cat.stdout.close()
    return cat, proces


def sprawdz_wyjscie(program, sciezka_wyjscia, oczekiwane):
    with open(sciezka_wyjscia, "rb") as plik:
        if plik.read() != oczekiwane:
            sys.exit(f"{program}: wyjście niekompletne albo inne niż oczekiwane")


def przebieg(program, sciezka, oczekiwane):
    """Czas jednego przebiegu z wejściem przez potok."""
    sciezka_wyjscia = os.path.join(ROBOCZY, "wyjscie.txt")
    with open(sciezka_wyjscia, "wb") as wyjscie:
        poczatek = time.monotonic()
        cat, proces = uruchom_przez_potok([program], sciezka, wyjscie)
        proces.wait()
        czas = time.monotonic() - poczatek
        cat.wait()
    if proces.returncode != 0:
        sys.exit(f"{program}: wynik {proces.returncode}")
    sprawdz_wyjscie(program, sciezka_wyjscia, oczekiwane)
    return czas


def zapisy(program, sciezka, oczekiwane):
    """Wywołania zapisu przebiegu z wejściem przez potok, z licznika jądra.
    Czytelny jest dla właściciela tylko za życia programu, więc potok dostaje
    wejście bez zamykającego klawisza, a ten idzie dopiero wtedy, gdy program
    napisał wszystko i na niego czeka (zapisy_przed_zamykajacym_klawiszem)."""
    sciezka_wyjscia = os.path.join(ROBOCZY, "wyjscie.txt")
    czytaj, pisz = os.pipe()
    with open(sciezka_wyjscia, "wb") as wyjscie:
        # Bez ostatniego bajtu (zamykającego klawisza); pisz zostaje otwarte tutaj.
        head = subprocess.Popen(["head", "-c", "-1", sciezka], stdout=pisz)
        proces = subprocess.Popen([program], stdin=czytaj, stdout=wyjscie)
        os.close(czytaj)
        licznik = zapisy_przed_zamykajacym_klawiszem(
            proces.pid, pisz, lambda: os.fstat(wyjscie.fileno()).st_size >= len(oczekiwane))
        os.close(pisz)
        proces.wait()
        head.wait()
    if proces.returncode != 0 or head.returncode != 0:
        sys.exit(f"{program}: wynik {proces.returncode}, head: {head.returncode}")
    sprawdz_wyjscie(program, sciezka_wyjscia, oczekiwane)
    return licznik


def szczytowa_pamiec(program, sciezka, oczekiwane):
    """Maksymalny RSS w bajtach. Przez GNU time: proces potomny dużego procesu
    Pythona dziedziczy jego szczytowy RSS, więc mierzy go mały pośrednik."""
    sciezka_wyjscia = os.path.join(ROBOCZY, "wyjscie.txt")
    sciezka_rss = os.path.join(ROBOCZY, "rss.txt")
    with open(sciezka_wyjscia, "wb") as wyjscie:
        cat, proces = uruchom_przez_potok(
            [GNU_TIME, "-f", "%M", "-o", sciezka_rss, program], sciezka, wyjscie)
        proces.wait()
        cat.wait()
    sprawdz_wyjscie(program, sciezka_wyjscia, oczekiwane)
    with open(sciezka_rss, encoding="ascii") as plik:
        return int(plik.read().split()[-1]) * 1024


def instrukcje(program, sciezka):
    with open(sciezka, "rb") as wejscie:
        wynik = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                program], stdin=wejscie, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, check=False)
    zebrane = re.search(r"Collected : (\d+)", wynik.stderr)
    if wynik.returncode != 0 or zebrane is None:
        zakoncz(f"valgrind --tool=callgrind {program}: wynik {wynik.returncode}")
    return int(zebrane.group(1))


# Kolumny tabeli wyników: (nagłówek, szerokość; ujemna: do lewej). Tę samą
# tabelę pokazuje HACKING.md; --sprawdz-opis porównuje ją z tym układem.
KOLUMNY = [("wydarzeń", 9), ("wariant", -10), ("wyd./s", 11), ("zapisy/wyd.", 12),
           ("instr./wyd.", 12), ("RSS/wyd. [B]", 13), ("RSS [MiB]", 10)]


def wiersz(pola):
    return " ".join(f"{pole:<{-szer}}" if szer < 0 else f"{pole:>{szer}}"
                    for pole, (_, szer) in zip(pola, KOLUMNY))


NAGLOWEK = wiersz([nazwa for nazwa, _ in KOLUMNY])


def blad_opisu(sciezka, tekst):
    """Opis niezgodności tabeli w części „Benchmark” tekstu (HACKING.md)
    z układem, który skrypt wypisuje (nagłówek, kreska, wiersze), albo None
    i liczba wierszy."""
    czesc = re.search(r"^## Benchmark\n(.*?)(?=^## |\Z)", tekst, re.M | re.S)
    linie = czesc.group(1).splitlines() if czesc else []
    wciecie = "    "
    if wciecie + NAGLOWEK not in linie:
        return f"{sciezka}: w części „Benchmark” nie ma nagłówka tabeli skryptu:\n{NAGLOWEK}", 0
    poczatek = linie.index(wciecie + NAGLOWEK)
    tabela = [linia[len(wciecie):] for linia in
              itertools.takewhile(lambda linia: linia.startswith(wciecie), linie[poczatek:])]
    if len(tabela) < 3 or tabela[1] != "-" * len(NAGLOWEK):
        return f"{sciezka}: pod nagłówkiem tabeli benchmarku brak kreski i wierszy", 0
    for linia in tabela[2:]:
        pola = linia.split()
        if len(pola) != len(KOLUMNY) or wiersz(pola) != linia:
            return (f"{sciezka}: wiersz tabeli benchmarku nie w układzie skryptu:\n{linia}\n"
                    f"{wiersz(pola)}"), 0
    return None, len(tabela) - 2


def pierwszy_wiersz(tekst, zmiana):
    """Tekst z pierwszym wierszem danych tabeli (pod kreską) zmienionym."""
    kreska = "    " + "-" * len(NAGLOWEK) + "\n"
    if kreska not in tekst:
        return tekst
    przed, po = tekst.split(kreska, 1)
    linia, reszta = po.split("\n", 1)
    return przed + kreska + zmiana(linia) + "\n" + reszta


# Zepsute kopie opisu, które --sprawdz-opis ma odrzucić: (co zepsute, zmiana tekstu).
ZEPSUTE_OPISY = [
    ("kolumna wariantu do prawej zamiast do lewej", lambda t: pierwszy_wiersz(
        t, lambda l: re.sub(r"(\d) (kalendarz|wypychaj)( +)", r"\1\3 \2", l, count=1))),
    ("kolumna przesunięta o jedną spację", lambda t: pierwszy_wiersz(t, lambda l: " " + l[:-1])),
    ("wiersz bez ostatniej kolumny", lambda t: pierwszy_wiersz(t, lambda l: l.rsplit(" ", 1)[0].rstrip())),
    ("wiersz z dodatkową kolumną", lambda t: pierwszy_wiersz(t, lambda l: l + "        1.0")),
    ("kreska o jeden znak krótsza", lambda t: t.replace("    " + "-" * len(NAGLOWEK) + "\n",
                                                        "    " + "-" * (len(NAGLOWEK) - 1) + "\n", 1)),
    ("nagłówek z inną szerokością kolumny", lambda t: t.replace("    " + NAGLOWEK, "    " + NAGLOWEK[1:], 1)),
    ("tabela poza częścią „Benchmark”", lambda t: t.replace("## Benchmark\n", "## Pomiary\n", 1)),
]


def sprawdz_opis(sciezka):
    """Tabela w pliku jest w układzie skryptu, a każda zepsuta kopia pliku
    (ZEPSUTE_OPISY) nie: sprawdzenie, które przyjmuje wszystko, to błąd."""
    with open(sciezka, encoding="utf-8") as plik:
        tekst = plik.read()
    blad, wierszy = blad_opisu(sciezka, tekst)
    if blad:
        sys.exit(blad)
    for zepsucie, zmiana in ZEPSUTE_OPISY:
        zepsuty = zmiana(tekst)
        if zepsuty == tekst:
            sys.exit(f"{sciezka}: zepsuta kopia „{zepsucie}”: nie ma czego zepsuć")
        if blad_opisu(sciezka, zepsuty)[0] is None:
            sys.exit(f"{sciezka}: sprawdzenie układu przyjęło zepsutą kopię: {zepsucie}")
    print(f"{sciezka}: tabela benchmarku w układzie skryptu ({wierszy} wiersze);"
          f" {len(ZEPSUTE_OPISY)} zepsutych kopii odrzuconych")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--przebiegi", type=int, default=3)
    parser.add_argument("--wielkosci", default="10000,100000,1000000")
    parser.add_argument("--bez-callgrind", action="store_true")
    parser.add_argument("--sprawdz-opis", metavar="HACKING.md",
                        help="tylko sprawdza układ tabeli w opisie, bez pomiarów")
    args = parser.parse_args()
    if args.sprawdz_opis:
        sprawdz_opis(args.sprawdz_opis)
        return

    sprawdz_narzedzia(not args.bez_callgrind)
    zbuduj()
    os.makedirs(ROBOCZY, exist_ok=True)
    print(NAGLOWEK)
    print("-" * len(NAGLOWEK))
    for n in (int(x) for x in args.wielkosci.split(",")):
        sciezka, oczekiwane = przygotuj(n)
        for nazwa, program in PROGRAMY.items():
            czas = statistics.median(przebieg(program, sciezka, oczekiwane)
                                     for _ in range(args.przebiegi))
            zapisow = statistics.median(zapisy(program, sciezka, oczekiwane)
                                        for _ in range(args.przebiegi))
            rss = szczytowa_pamiec(program, sciezka, oczekiwane)
            instr = "-" if args.bez_callgrind else f"{instrukcje(program, sciezka) / n:.0f}"
            print(wiersz([n, nazwa, f"{n / czas:.0f}", f"{zapisow / n:.4f}", instr,
                          f"{rss / n:.1f}", f"{rss / 2**20:.1f}"]), flush=True)
        os.remove(sciezka)


if __name__ == "__main__":
    main()
