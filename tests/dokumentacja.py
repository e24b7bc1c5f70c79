#!/usr/bin/env python3
"""Czy to, co README i strona podręcznika pokazują o programie, zgadza się z programem.

zakresy: każde pole z tabel zakresów README.md i doc/kalendarz.1.in program
  przyjmuje na obu granicach i odrzuca tuż za każdą; obie tabele mają
  dokładnie pola programu.
zrzut_ekranu: ekran z doc/kalendarz.ekran to dokładnie ten, który program
  pokazuje (doc/ekran.py), a doc/kalendarz.png jest narysowany z tego ekranu.
komunikaty_bledow: strona podręcznika cytuje każdy komunikat, który program
  pisze na stderr, dokładnie tak, jak go pisze (src/teksty.h), i nie cytuje
  innych; README też cytuje tylko takie.
odpowiedzi_tak: lista odpowiedzi „tak” w README.md i w doc/kalendarz.1.in
  to dokładnie tabela programu (src/teksty.h), w obie strony.
wydania: każde wydanie Debiana, które obiecuje README, sprawdza CI
  (.ci/wydania).
benchmark: tabela benchmarku w HACKING.md ma układ, który wypisuje
  bench/uruchom.py (sprawdza go sam ten skrypt, bez pomiarów i budowania).
Każde sprawdzenie dostaje też zepsute kopie (tabele ZEPSUTE_*) i musi je
odrzucić: sprawdzenie, które zawsze przechodzi, samo jest błędem.

Użycie: dokumentacja.py --lista
        dokumentacja.py KATALOG_ZRODEL NAZWA_SPRAWDZENIA PROGRAM [EMULATOR...]
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "doc"))

import ekran  # noqa: E402
from renderuj_ekran import KLUCZ_SKROTU, skrot, skrot_w_obrazie  # noqa: E402
from teksty import BLAD_ODCZYTU, BLAD_ZAPISU, BRAK_PAMIECI, ODPOWIEDZI_TAK, POLA, wczytaj  # noqa: E402
from wspolne import nie, opis_roznicy, rejestr, uruchom, zostalo  # noqa: E402

# Plik, opis tabeli i wiersz tabeli: (nazwa pola, najmniej, najwięcej).
TABELE = [
    ("README.md", "tabela zakresów", re.compile(r"^\| *(\w+) *\| *(\d+)–(\d+) *\|$", re.M)),
    ("doc/kalendarz.1.in", "lista zakresów pól", re.compile(r"^\.B (\w+)\nod (\d+) do (\d+)$", re.M)),
]


def przyjmuje(polecenie, numer, wartosc):
    """Czy program przyjmuje wartość jako pole o tym numerze: pytanie o nie
    pada raz, a nie znowu po komunikacie. Wcześniejsze pola dostają swoje
    najmniejsze wartości, potem wejście się kończy."""
    wejscie = b"A\n" + b"".join(b"%d\n" % pole.najmniej for pole in POLA[:numer]) + b"%d\n" % wartosc
    proces = uruchom(polecenie, input=wejscie)
    wynik, wyjscie = proces.returncode, proces.stdout
    if wynik != 0:
        nie(f"{POLA[numer].nazwa} {wartosc}: wynik programu {wynik}, oczekiwano 0")
    ile = wyjscie.count(POLA[numer].pytanie)
    if ile == 0:
        nie(f"{POLA[numer].nazwa} {wartosc}: program nie zapytał o pole: {wyjscie!r}")
    return ile == 1


def bledy_tabeli(plik, opis, wiersz, tekst, polecenie, do_pierwszego=False):
    """Opisy niezgodności jednej tabeli zakresów z programem; pusta lista: zgodna."""
    nazwy = [pole.nazwa for pole in POLA]
    tabela = {nazwa: (int(od), int(do)) for nazwa, od, do in wiersz.findall(tekst)}
    if sorted(tabela) != sorted(nazwy):
        return [f"{plik}, {opis}: pola {sorted(tabela)}, a program pyta o {sorted(nazwy)}"]
    bledy = []
    for numer, nazwa in enumerate(nazwy):
        od, do = tabela[nazwa]
        for wartosc in (od - 1, od, do, do + 1):
            w_tabeli = od <= wartosc <= do
            if przyjmuje(polecenie, numer, wartosc) != w_tabeli:
                czyni = "odrzuca" if w_tabeli else "przyjmuje"
                bledy.append(f"{plik}, {opis}: {nazwa} {od}–{do}, a program {czyni} {wartosc}")
                if do_pierwszego:
                    return bledy
    return bledy


def zmien_granice(pole, o_ile_od, o_ile_do):
    """Zepsucie tabeli: granice wiersza pola przesunięte o podane liczby."""
    def zmien(tekst, wiersz):
        for m in wiersz.finditer(tekst):
            if m.group(1) == pole.nazwa:
                return (tekst[:m.start(2)] + str(int(m.group(2)) + o_ile_od) + tekst[m.end(2):m.start(3)]
                        + str(int(m.group(3)) + o_ile_do) + tekst[m.end(3):])
        return tekst
    return zmien


def bez_wiersza(pole):
    """Zepsucie tabeli: brak wiersza pola."""
    def zmien(tekst, wiersz):
        for m in wiersz.finditer(tekst):
            if m.group(1) == pole.nazwa:
                return tekst[:m.start()] + tekst[m.end() + 1:]
        return tekst
    return zmien


DZIEN, MIESIAC, ROK, GODZINA, MINUTA = POLA
# Zepsute kopie tabel, które zakresy mają odrzucić: (co zepsute, numer tabeli w TABELE, zmiana).
# Każda granica w każdą stronę, bo każda z czterech prób (tuż przed, na, tuż za) łapie inną.
ZEPSUTE_TABELE = [
    ("README: górna granica dnia o jeden za wysoko", 0, zmien_granice(DZIEN, 0, 1)),
    ("README: górna granica minuty o jeden za nisko", 0, zmien_granice(MINUTA, 0, -1)),
    ("README: dolna granica roku o jeden za nisko", 0, zmien_granice(ROK, -1, 0)),
    ("README: dolna granica miesiąca o jeden za wysoko", 0, zmien_granice(MIESIAC, 1, 0)),
    ("README: brak wiersza godziny", 0, bez_wiersza(GODZINA)),
    ("podręcznik: górna granica godziny o jeden za wysoko", 1, zmien_granice(GODZINA, 0, 1)),
    ("podręcznik: brak wiersza roku", 1, bez_wiersza(ROK)),
]


def zakresy(zrodla, polecenie):
    teksty_tabel = []
    bledy = []
    for plik, opis, wiersz in TABELE:
        with open(os.path.join(zrodla, plik), encoding="utf-8") as tekst:
            teksty_tabel.append(tekst.read())
        bledy += bledy_tabeli(plik, opis, wiersz, teksty_tabel[-1], polecenie)
    for zepsucie, numer, zmiana in ZEPSUTE_TABELE:
        plik, opis, wiersz = TABELE[numer]
        zepsuty = zmiana(teksty_tabel[numer], wiersz)
        if zepsuty == teksty_tabel[numer]:
            bledy.append(f"zepsuta kopia „{zepsucie}”: w {plik} nie ma czego zepsuć (inny układ tabeli?)")
        elif not bledy_tabeli(plik, opis, wiersz, zepsuty, polecenie, do_pierwszego=True):
            bledy.append(f"sprawdzenie zakresów przyjęło zepsutą kopię: {zepsucie}")
    if bledy:
        nie("\n".join(bledy))


def blad_zrzutu(zapisany, pokazany, obraz):
    """Opis niezgodności zapisanego ekranu z pokazanym i obrazu z zapisanym
    ekranem albo None."""
    if pokazany != zapisany:
        return (opis_roznicy("doc/kalendarz.ekran a ekran programu", zapisany, pokazany)
                + "\nnowy ekran i obraz: doc/zrzut_ekranu.sh")
    w_obrazie = skrot_w_obrazie(obraz)
    if w_obrazie != skrot(zapisany):
        return (f"doc/kalendarz.png narysowany z innego ekranu (skrót {w_obrazie}) niż doc/kalendarz.ekran;"
                " nowy obraz: doc/zrzut_ekranu.sh")
    return None


def kawalki_png(dane):
    """[(rodzaj, dane)] kawałków PNG; własny odczyt, niezależny od sprawdzanego."""
    if dane[:8] != b"\x89PNG\r\n\x1a\n":
        nie("doc/kalendarz.png to nie PNG")
    kawalki, pozycja = [], 8
    while pozycja < len(dane):
        dlugosc, rodzaj = struct.unpack(">I4s", dane[pozycja:pozycja + 8])
        kawalki.append((rodzaj, dane[pozycja + 8:pozycja + 8 + dlugosc]))
        pozycja += 12 + dlugosc
    return kawalki


def png(kawalki):
    return b"\x89PNG\r\n\x1a\n" + b"".join(
        struct.pack(">I", len(tresc)) + rodzaj + tresc + struct.pack(">I", zlib.crc32(rodzaj + tresc))
        for rodzaj, tresc in kawalki)


def pole_skrotu(kawalki, zamiana):
    """Kawałki z polem tekstowym skrótu ekranu zamienionym (None: usuniętym)."""
    klucz = KLUCZ_SKROTU.encode() + b"\0"
    wynik = [k for k in kawalki if not (k[0] == b"tEXt" and k[1].startswith(klucz))]
    if len(wynik) == len(kawalki):
        nie("doc/kalendarz.png bez pola skrótu ekranu: nie ma czego psuć")
    if zamiana is not None:
        wynik.insert(1, (b"tEXt", zamiana))
    return wynik


# Zepsute kopie, które zrzut_ekranu ma odrzucić: (co zepsute, zmiana zapisanego
# ekranu, zmiana kawałków obrazu dla zapisanego ekranu).
ZEPSUTE_ZRZUTY = [
    ("zapisany ekran inny o jeden bajt", lambda e: e.replace(b"Obiad", b"Obiat", 1), None),
    ("obraz ze skrótem innego ekranu", None,
     lambda k, e: pole_skrotu(k, KLUCZ_SKROTU.encode() + b"\0" + skrot(e + b" ").encode())),
    ("obraz bez pola skrótu", None, lambda k, e: pole_skrotu(k, None)),
    ("obraz ze skrótem pod innym kluczem", None,
     lambda k, e: pole_skrotu(k, b"inny-klucz\0" + skrot(e).encode())),
]


def zrzut_ekranu(zrodla, polecenie):
    zapisany_plik = os.path.join(zrodla, "doc", "kalendarz.ekran")
    obraz = os.path.join(zrodla, "doc", "kalendarz.png")
    with open(zapisany_plik, "rb") as plik:
        zapisany = plik.read()
    pokazany = ekran.ekran(polecenie)
    blad = blad_zrzutu(zapisany, pokazany, obraz)
    if blad:
        sys.exit(blad)
    with open(obraz, "rb") as plik:
        kawalki = kawalki_png(plik.read())
    bledy = []
    with tempfile.TemporaryDirectory() as katalog:
        for zepsucie, zmien_ekran, zmien_obraz in ZEPSUTE_ZRZUTY:
            zepsuty_obraz = os.path.join(katalog, "kalendarz.png")
            with open(zepsuty_obraz, "wb") as plik:
                plik.write(png(zmien_obraz(kawalki, zapisany) if zmien_obraz else kawalki))
            zepsuty_ekran = zmien_ekran(zapisany) if zmien_ekran else zapisany
            if zmien_ekran and zepsuty_ekran == zapisany:
                bledy.append(f"zepsuta kopia „{zepsucie}”: w ekranie nie ma czego zepsuć")
            elif blad_zrzutu(zepsuty_ekran, pokazany, zepsuty_obraz) is None:
                bledy.append(f"sprawdzenie zrzutu ekranu przyjęło zepsutą kopię: {zepsucie}")
    if bledy:
        nie("\n".join(bledy))


def cytaty_roff(tekst):
    """Cytaty \\(Bq … \\(rq z linii makr czcionek strony podręcznika, jako tekst:
    argumenty makra sklejone bez odstępów, jak je składa groff."""
    znaki = {r"\-": "-", r"\(aq": "'", r"\(em": "—", r"\&": ""}
    cytaty = []
    for linia in tekst.splitlines():
        if not re.match(r"\.(?:[BIR]|[BIR][BIR])\s", linia):
            continue
        argumenty = [a if a else b for a, b in re.findall(r'"([^"]*)"|(\S+)', linia.split(None, 1)[1])]
        if r"\(Bq" not in argumenty:
            continue
        cytat = []
        for argument in argumenty[argumenty.index(r"\(Bq") + 1:]:
            if r"\(rq" in argument:
                cytat.append(argument.split(r"\(rq", 1)[0])
                break
            cytat.append(argument)
        else:
            cytaty.append(None)  # bez zamknięcia: niżej błąd
            continue
        napis = "".join(cytat)
        for kod, znak in znaki.items():
            napis = napis.replace(kod, znak)
        cytaty.append(napis)
    return cytaty


def pasuje(cytat, komunikat):
    """Cytat to komunikat, a po komunikacie z „: ” na końcu może iść przyczyna."""
    return cytat == komunikat or (komunikat.endswith(": ") and cytat.startswith(komunikat)
                                  and len(cytat) > len(komunikat))


def bledy_komunikatow(podrecznik, readme, komunikaty):
    """Niezgodności cytatów komunikatów na stderr z programem; pusta lista: zgodne."""
    cytaty = cytaty_roff(podrecznik)
    bledy = []
    if None in cytaty:
        bledy.append("doc/kalendarz.1.in: cytat \\(Bq bez \\(rq w tej samej linii")
    cytaty = [c for c in cytaty if c is not None]
    for nazwa, komunikat in komunikaty.items():
        if not any(pasuje(c, komunikat) for c in cytaty):
            bledy.append(f"doc/kalendarz.1.in nie cytuje komunikatu {nazwa} „{komunikat.strip()}”"
                         f" (src/teksty.h); cytaty: {cytaty}")
    w_readme = re.findall(r"`(kalendarz: [^`]*)`", readme)
    for plik, lista in (("doc/kalendarz.1.in", cytaty), ("README.md", w_readme)):
        for cytat in lista:
            if cytat.startswith("kalendarz: ") and not any(pasuje(cytat, k) for k in komunikaty.values()):
                bledy.append(f"{plik} cytuje „{cytat}”, a program pisze na stderr tylko"
                             f" {[k.strip() for k in komunikaty.values()]}")
    return bledy


def komunikaty_programu():
    """Komunikaty na stderr z src/teksty.h (bez końca linii): każdy tekst
    z przedrostkiem „kalendarz: ”, którym program podpisuje komunikaty."""
    komunikaty = {nazwa: tekst.decode().removesuffix("\n") for nazwa, tekst in wczytaj().items()
                  if isinstance(tekst, bytes) and tekst.startswith(b"kalendarz: ")}
    znane = {BLAD_ODCZYTU.decode(), BLAD_ZAPISU.decode(), BRAK_PAMIECI.decode().removesuffix("\n")}
    if not znane <= set(komunikaty.values()):
        nie("src/teksty.h: komunikaty na stderr bez przedrostka „kalendarz: ”:"
                 f" {znane - set(komunikaty.values())}")
    return komunikaty


def zmien_komunikat(nazwa, stary, nowy):
    """Zepsucie: program pisze ten komunikat inaczej niż cytuje podręcznik."""
    def zmien(podrecznik, readme, komunikaty):
        return podrecznik, readme, {**komunikaty, nazwa: komunikaty[nazwa].replace(stary, nowy)}
    return zmien


def w_podreczniku(stary, nowy):
    """Zepsucie: podręcznik cytuje inaczej (nowy None: linia z cytatem usunięta)."""
    def zmien(podrecznik, readme, komunikaty):
        if nowy is None:
            linie = podrecznik.splitlines(keepends=True)
            return "".join(l for l in linie if stary not in l), readme, komunikaty
        return podrecznik.replace(stary, nowy, 1), readme, komunikaty
    return zmien


def w_readme(stary, nowy):
    def zmien(podrecznik, readme, komunikaty):
        return podrecznik, readme.replace(stary, nowy, 1), komunikaty
    return zmien


# Zepsute kopie, które komunikaty_bledow mają odrzucić: (co zepsute, zmiana).
ZEPSUTE_KOMUNIKATY = [
    ("program pisze inny komunikat błędu odczytu", zmien_komunikat("bladOdczytu", "odczytu", "czytania")),
    ("program pisze komunikat braku pamięci bez ogonka", zmien_komunikat("brakPamieci", "pamięci", "pamieci")),
    ("podręcznik z literówką w komunikacie błędu zapisu",
     w_podreczniku("kalendarz: błąd zapisu:", "kalendarz: bład zapisu:")),
    ("podręcznik bez cytatu braku pamięci", w_podreczniku("kalendarz: brak pamięci", None)),
    ("README ze starym komunikatem błędu zapisu", w_readme("kalendarz: błąd zapisu:", "kalendarz: blad zapisu:")),
]


def z_zepsutymi(bledy_w, dane, zepsute, co):
    """Niezgodności bledy_w(*dane) i to, czego zabrakło przy zepsutych kopiach
    [(opis, zmiana(*dane) -> dane)]: każdą sprawdzenie ma odrzucić, a kopia
    równa dobrej znaczy, że zmiana nie ma już czego zepsuć."""
    bledy = bledy_w(*dane)
    for zepsucie, zmiana in zepsute:
        kopia = zmiana(*dane)
        if kopia == dane:
            bledy.append(f"zepsuta kopia „{zepsucie}”: nie ma czego zepsuć")
        elif not bledy_w(*kopia):
            bledy.append(f"sprawdzenie {co} przyjęło zepsutą kopię: {zepsucie}")
    return bledy


def komunikaty_bledow(zrodla, _polecenie):
    with open(os.path.join(zrodla, "doc", "kalendarz.1.in"), encoding="utf-8") as plik:
        podrecznik = plik.read()
    with open(os.path.join(zrodla, "README.md"), encoding="utf-8") as plik:
        readme = plik.read()
    komunikaty = komunikaty_programu()
    bledy = z_zepsutymi(bledy_komunikatow, (podrecznik, readme, komunikaty), ZEPSUTE_KOMUNIKATY, "komunikatów")
    if bledy:
        nie("\n".join(bledy))
    print(f"podręcznik cytuje każdy komunikat na stderr: {sorted(komunikaty)}")


# Plik i lista odpowiedzi „tak” w nim: README `Tak`, `tak`, … po „jeden
# z tekstów”, podręcznik linie .BR Tak , po „jednym z tekstów:”.
LISTY_TAK = [
    ("README.md", re.compile(r"jeden z tekstów ((?:`[^`]*`,?\s*)+);"), re.compile(r"`([^`]*)`")),
    ("doc/kalendarz.1.in", re.compile(r"jednym z tekstów:\n((?:\.BR [^ \n]+ [,.]\n)+)"),
     re.compile(r"^\.BR ([^ \n]+) [,.]$", re.M)),
]


def bledy_odpowiedzi(dokumenty, program):
    """Różnice między listą „tak” w każdym dokumencie a tabelą programu."""
    bledy = []
    for plik, lista, wpis in LISTY_TAK:
        znaleziona = lista.search(dokumenty[plik])
        if not znaleziona:
            bledy.append(f"{plik}: brak listy odpowiedzi „tak”")
            continue
        podane = wpis.findall(znaleziona.group(1))
        brak = [o for o in program if o not in podane]
        zbedne = [o for o in podane if o not in program]
        if brak or zbedne or len(podane) != len(set(podane)):
            bledy.append(f"{plik}: odpowiedzi „tak” {podane}, a program (src/teksty.h) ma {list(program)}"
                         f" (brak {brak}, zbędne {zbedne})")
    return bledy


def bez_odpowiedzi(plik, stara, nowa):
    """Zepsuta kopia: w liście pliku odpowiedź stara zamieniona na nową (None: usunięta)."""
    def zmien(dokumenty, program):
        tekst = dokumenty[plik]
        if plik == "README.md":
            wpis, nowy = f"`{stara}`, ", f"`{nowa}`, "
        else:
            wpis, nowy = f".BR {stara} ,\n", f".BR {nowa} ,\n"
        tekst = tekst.replace(wpis, "" if nowa is None else nowy, 1)
        return dict(dokumenty, **{plik: tekst}), program
    return zmien


def w_programie(zmiana):
    return lambda dokumenty, program: (dokumenty, zmiana(list(program)))


ZEPSUTE_ODPOWIEDZI = [
    ("README bez „T”", bez_odpowiedzi("README.md", "T", None)),
    ("podręcznik bez „T”", bez_odpowiedzi("doc/kalendarz.1.in", "T", None)),
    ("README z „TAK”, której program nie zna", bez_odpowiedzi("README.md", "T", "TAK")),
    ("podręcznik z „TAK”, której program nie zna", bez_odpowiedzi("doc/kalendarz.1.in", "T", "TAK")),
    ("program bez „T”, dokumenty z nią", w_programie(lambda lista: [o for o in lista if o != "T"])),
    ("program z „tak.”, której dokumenty nie mają", w_programie(lambda lista: [*lista, "tak."])),
]


def odpowiedzi_tak(zrodla, _polecenie):
    dokumenty = {}
    for plik, _, _ in LISTY_TAK:
        with open(os.path.join(zrodla, plik), encoding="utf-8") as zrodlo:
            dokumenty[plik] = zrodlo.read()
    program = [o.decode() for o in ODPOWIEDZI_TAK]
    bledy = z_zepsutymi(bledy_odpowiedzi, (dokumenty, program), ZEPSUTE_ODPOWIEDZI, "odpowiedzi „tak”")
    if bledy:
        nie("\n".join(bledy))
    print(f"README i podręcznik: odpowiedzi „tak” jak w programie: {program}")


# ---- Wydania Debiana: README wobec .ci/wydania ----
# README obiecuje wydania Debiana; każde z nich musi być w .ci/wydania.
# Linia README z nazwami: „Debian 12 (bookworm) lub 13 (trixie); testing
# i niestabilny (sid) też”; sid to unstable.
LINIA_WYDAN = re.compile(r"^Debian 12 .*$", re.M)
NAZWY_W_README = {"sid": "unstable"}


def wydania_readme(readme):
    linia = LINIA_WYDAN.search(readme)
    if linia is None:
        return None
    nazwy = re.findall(r"\(([a-z]+)\)", linia.group(0)) + re.findall(r"\btesting\b", linia.group(0))
    return sorted({NAZWY_W_README.get(n, n) for n in nazwy})


def wydania_ci(tabela):
    return sorted({linia.split()[0] for linia in tabela.splitlines()
                   if linia.split() and not linia.startswith("#")})


def bledy_wydan(readme, tabela):
    w_readme, w_ci = wydania_readme(readme), wydania_ci(tabela)
    if w_readme is None:
        return ["README: brak linii „Debian 12 …” z obiecanymi wydaniami"]
    if not w_ci:
        return [".ci/wydania: żadnego wydania"]
    # W jedną stronę: CI może już sprawdzać wydanie, którego README jeszcze nie
    # obiecuje (nowe wydanie to jedna linia w .ci/wydania), odwrotnie nie.
    return [f"README obiecuje {n}, a CI go nie sprawdza (.ci/wydania)" for n in w_readme if n not in w_ci]


ZEPSUTE_WYDANIA = [
    ("README z wydaniem, którego CI nie zna", lambda r, t: (r.replace("(trixie)", "(trixie), 99 (zmyslone)"), t)),
    (".ci/wydania bez unstable", lambda r, t: (r, re.sub(r"^unstable .*$", "", t, flags=re.M))),
    (".ci/wydania bez Debiana 12", lambda r, t: (r, re.sub(r"^bookworm .*$", "", t, flags=re.M))),
]


def wydania(zrodla, _polecenie):
    with open(os.path.join(zrodla, "README.md"), encoding="utf-8") as plik:
        readme = plik.read()
    with open(os.path.join(zrodla, ".ci", "wydania"), encoding="utf-8") as plik:
        tabela = plik.read()
    bledy = z_zepsutymi(bledy_wydan, (readme, tabela), ZEPSUTE_WYDANIA, "wydań")
    if bledy:
        nie("\n".join(bledy))
    print(f"README obiecuje {', '.join(wydania_readme(readme))}; CI sprawdza {', '.join(wydania_ci(tabela))}")


def benchmark(zrodla, _polecenie):
    # Układ tabeli zna tylko skrypt benchmarku; on ma też jej zepsute kopie.
    return subprocess.run([sys.executable, os.path.join(zrodla, "bench", "uruchom.py"),
                           "--sprawdz-opis", os.path.join(zrodla, "HACKING.md")],
                          stdin=subprocess.DEVNULL, timeout=zostalo(), check=False).returncode


SPRAWDZENIA = {"zakresy": zakresy, "zrzut_ekranu": zrzut_ekranu, "komunikaty_bledow": komunikaty_bledow,
               "odpowiedzi_tak": odpowiedzi_tak, "wydania": wydania, "benchmark": benchmark}


def przygotuj(argumenty):
    """KATALOG_ZRODEL NAZWA PROGRAM [EMULATOR...]."""
    zrodla, nazwa, program, emulator_w_poleceniu = argumenty[0], argumenty[1], argumenty[2], argumenty[3:]
    return nazwa, (zrodla, [*emulator_w_poleceniu, program])


if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__, przygotuj)
