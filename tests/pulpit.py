#!/usr/bin/env python3
"""Kalendarz uruchomiony z menu pulpitu, tak jak przez użytkownika.

Prawdziwy serwer X (Xvfb) i prawdziwy terminal: xterm, GNOME Terminal albo Ptyxis.
Zainstalowany wpis menu uruchamia `gio launch`, czyli ten sam kod GLib, którego
używają menu: przy Terminal=true GLib sam szuka terminalu w PATH i otwiera w nim
program. Terminal wybiera sam test: PATH to katalog z dowiązaniem tylko do
sprawdzanego terminalu (i do true dla zepsutego wpisu) oraz bin z instalacji,
więc inne zainstalowane terminale (kgx, konsole, ...) GLib pomija. Odpowiedzi
idą jako naciśnięcia klawiszy (xdotool przez XTEST) do okna, które ma fokus.

xterm: ekran czytamy z samego xterm. Zasoby X (plik z XENVIRONMENT, który xterm
czyta przy starcie) przypisują klawiszowi F12 akcję print(colorAttrs): xterm
wypisuje wtedy widoczny ekran, komórka po komórce, z kolorem każdej, do polecenia
drukarki, tu dopisującego do pliku; każdy ekran kończy znak nowej strony. To są
te same komórki, które xterm rysuje w oknie, więc widzimy tekst i kolor tak, jak
widzi je użytkownik. F12 to też klawisz z xdotool, a xterm go przechwytuje:
program go nie dostaje. Każda odpowiedź idzie dopiero wtedy, gdy ostatnia
niepusta linia ekranu to pytanie, a ENTER po niej dopiero wtedy, gdy widać ją
na ekranie.

GNOME Terminal działa jako usługa D-Bus (gnome-terminal-server), więc test
uruchamia własną magistralę sesji i kończy ją po numerze procesu. Ekranu ten
terminal nie oddaje, więc czytamy piksele zrzutu okna (xwd): program pisze
tytuł, komunikat o błędzie, nagłówek, blok wydarzenia i zamykające pytanie na
czarnym tle, a na białym oknie to poziome paski. Test sprawdza ich kolejność,
szerokość w komórkach (czyli długość tekstu) i barwę liter; nagłówek i zamykające
pytanie w domyślnym profilu są niewidoczne (pogrubiona czerń na czerni), a po
poleceniach gsettings, przeczytanych z zainstalowanej strony podręcznika, szare;
w nowym profilu domyślnym znowu niewidoczne, a po poradzie podręcznika dla
innego profilu szare. Każda odpowiedź idzie dopiero wtedy,
gdy program przeczytał wszystkie poprzednie (rchar w /proc/PID/io) i czeka
w odczycie z wejścia.

Ptyxis (GTK 4) czytamy tak samo, z pikseli. GLib otwiera go przez
xdg-terminal-exec, który wybiera terminal z xdg-terminals.list w katalogu
domowym testu. Polecenia gsettings dla Ptyxis test bierze z zainstalowanej
strony podręcznika, tak jak je widzi użytkownik: przed pierwszym otwarciem
Ptyxis (profilu jeszcze nie ma) mają się nie udać, po pierwszym przebiegu
mają zrobić nagłówek i zamykające pytanie szarymi.

Na końcu program z instalacji ma czekać w odczycie na zamykający ENTER, a po nim
okno ma zniknąć, a program (i xterm) się zakończyć. Wszystkie czekania to
czekania na warunek; termin z KALENDARZ_LIMIT_S (wspolne.zostalo) to tylko siatka
na zawieszenie.

Potem ten sam przebieg dla zepsutych kopii wpisu (zły Exec, bez Terminal=true,
Terminal=false): każdy ma się nie udać, zanim program zada pierwsze pytanie.
Gdy zepsuty wpis przejdzie, test jest czerwony: nie odróżniałby dobrego wpisu
od złego.

Procesy uruchomione przez gio launch i magistralę dostają się nam
(PR_SET_CHILD_SUBREAPER): wiemy, kiedy terminal i program naprawdę się
skończyły, i sprzątamy tylko je, po numerach.

Program z PREFIKS, który działa pod emulatorem (binfmt_misc, obca
architektura), test pomija z powodem: program z wpisu rozpoznaje po
/proc/PID/exe, a pod emulatorem to plik emulatora. --natywne mówi, że program
zbudowano na tę maszynę: wykryty emulator to wtedy błąd, nie pominięcie.

Użycie: pulpit.py [--natywne] PREFIKS TERMINAL
        pulpit.py --lista   (terminale, po jednym w linii)
  PREFIKS z cmake --install ... --prefix PREFIKS, TERMINAL: xterm, gnome-terminal
  albo ptyxis. Wynik 77: na tej maszynie brak czegoś, czego test potrzebuje.
"""

import collections
import colorsys
import ctypes
import functools
import gettext
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import xml.etree.ElementTree as ET

import teksty
from instalacja import man_kalendarz
from wspolne import (Blad, bez_natywne, brak_pakietu, licznik_io, po_terminie, pomin, rejestr, zablokowany,
                     wykryty_emulator, zawieszenie, zostalo)

# GLib szuka terminalu w PATH po kolei; w Debianie 12 (GLib 2.74):
# gnome-terminal, mate-terminal, xfce4-terminal, kgx, tilix, konsole, nxterm,
# color-xterm, rxvt, dtterm, xterm; Debian 13 zaczyna od xdg-terminal-exec
# i po konsole próbuje x-terminal-emulator. Dlatego PATH testu zawiera tylko
# sprawdzany terminal.

def na_ekranie(bajty):
    """Linie, które tekst programu zostawia na ekranie: bez kodów kolorów
    i bez spacji na końcu."""
    return [re.sub(r"\x1b\[[0-9;]*m", "", linia).rstrip() for linia in bajty.decode().split("\n")]


def jedna_linia(bajty):
    linie = [linia for linia in na_ekranie(bajty) if linia]
    assert len(linie) == 1, linie
    return linie[0]


# (pytanie, które ma być ostatnią niepustą linią ekranu, odpowiedź z klawiatury)
ROZMOWA = [
    (jedna_linia(teksty.PYTANIE_NAZWA), "Spotkanie"),
    (jedna_linia(teksty.DZIEN.pytanie), str(teksty.DZIEN.najwiecej + 1)),
    (jedna_linia(teksty.DZIEN.pytanie), "5"),
    (jedna_linia(teksty.MIESIAC.pytanie), "3"),
    (jedna_linia(teksty.ROK.pytanie), "2025"),
    (jedna_linia(teksty.GODZINA.pytanie), "9"),
    (jedna_linia(teksty.MINUTA.pytanie), "7"),
    (jedna_linia(teksty.DALEJ), "n"),
    (jedna_linia(teksty.POKAZAC), "t"),
]
TYTUL = na_ekranie(teksty.TYTUL + teksty.PYTANIE_NAZWA)
NAGLOWEK = jedna_linia(teksty.NAGLOWEK)
BLOK = ["Spotkanie", "5.3.2025", "9:7"]
ZAMKNIECIE = jedna_linia(teksty.ZAMKNIECIE)
CZERWONY, ZOLTY, TURKUSOWY = {1}, {3}, {6}
# Pogrubioną czerń xterm rysuje jako jasną czerń (szary, kolor 8).
CZARNY = {0, 8}
# Komunikat o błędzie po za dużym dniu jest wtedy jeszcze na ekranie.
BLAD = jedna_linia(teksty.DZIEN.poza_zakresem)

# Zepsute kopie wpisu: (nazwa, zamieniany tekst, nowy tekst). Programu, którego
# nie ma w PATH, GLib w ogóle nie uruchamia; inny program w terminalu kończy się od razu.
ZEPSUTE = [
    ("zły Exec", "\nExec=kalendarz\n", "\nExec=kalendarz-nie-ma\n"),
    ("Exec innego programu", "\nExec=kalendarz\n", "\nExec=true\n"),
    ("bez Terminal=true", "\nTerminal=true\n", "\n"),
    ("Terminal=false", "\nTerminal=true\n", "\nTerminal=false\n"),
]

# Znaki troff w przykładach strony podręcznika i to, co widzi użytkownik.
ZNAKI_TROFF = {r"\e": "\\", r"\-": "-", r"\(dq": '"', r"\(aq": "'"}


def polecenia_z_podrecznika(prefiks, znak):
    """Polecenia powłoki z przykładu (.EX ... .EE) zainstalowanej strony
    podręcznika, w którym jest tekst znak, tak jak je widzi i przepisuje
    użytkownik: bez znaku zachęty „$ ”. Nieznany znak troff to błąd testu:
    tekst strony i wykonywane polecenie nie mogą się rozejść."""
    with open(os.path.join(prefiks, "share", "man", "man1", "kalendarz.1"), encoding="utf-8") as f:
        strona = f.read()
    przyklady = re.findall(r"^\.EX\n(.*?)^\.EE$", strona, re.M | re.S)
    pasujace = [p for p in przyklady if znak in p]
    if len(pasujace) != 1:
        raise Blad(f"na stronie podręcznika {len(pasujace)} przykładów z „{znak}”, nie jeden")
    tekst = re.sub(r"\\(\(..|.)", lambda m: ZNAKI_TROFF.get(m.group(0)) or "\0", pasujace[0])
    if "\0" in tekst:
        raise Blad(f"nieznany znak troff w przykładzie z „{znak}”: {pasujace[0]}")
    return re.sub(r"^\$ ", "", tekst, flags=re.M)


# Usługi, które terminal uruchamia przez magistralę, a które okna nie otwierają:
# gdy zostały tylko one, okna już nie będzie (Ptyxis z programem, który kończy
# się od razu, zostawia dconf-service).
BEZ_OKNA = {"dconf-service"}

PR_SET_CHILD_SUBREAPER = 36


def uslugi_sesji():
    """Programy usług D-Bus sesji z ich plików .service. Magistrala testu
    uruchamia je na żądanie (np. xdg-desktop-portal albo gvfsd, gdy są
    zainstalowane) i żyją dłużej niż terminal i program, jak na pulpicie."""
    nazwy = set()
    for katalog in ("/usr/local/share/dbus-1/services", "/usr/share/dbus-1/services"):
        for plik in sorted(os.listdir(katalog)) if os.path.isdir(katalog) else []:
            if plik.endswith(".service"):
                with open(os.path.join(katalog, plik), encoding="utf-8", errors="replace") as tresc:
                    nazwy.update(os.path.basename(linia[5:].split()[0]) for linia in tresc
                                 if linia.startswith("Exec=") and linia[5:].split())
    return nazwy


class BladSrodowiska(Exception):
    """Zawiodło samo środowisko testu (Xvfb, xdotool, magistrala), nie wpis."""


class Terminal:
    """Czym terminale się różnią: program w PATH, okno, proces okna, usługi."""

    def __init__(self, nazwa, programy, klasa, proces_okna, uslugi=(), magistrala=False,
                 porada_w_podreczniku=None, inne_profile=False, profil_po_otwarciu=False,
                 przelacznik=None, wpis_terminalu=None):
        self.nazwa = nazwa
        self.programy = programy  # dowiązania w PATH testu
        self.klasa = klasa  # nazwa klasy okna (xdotool search --classname)
        self.proces_okna = proces_okna  # program procesu, do którego należy okno
        self.uslugi = set(uslugi)  # programy, które mogą przeżyć okno
        self.magistrala = magistrala
        # Polecenia, po których nagłówek i zamykające pytanie mają być szare:
        # przykład zainstalowanego podręcznika z tym napisem.
        self.porada_w_podreczniku = porada_w_podreczniku
        # Podręcznik mówi też, jak poradę dać innemu profilowi (GNOME Terminal).
        self.inne_profile = inne_profile
        # Profil powstaje przy pierwszym otwarciu: wcześniej porada ma zawieść.
        self.profil_po_otwarciu = profil_po_otwarciu
        # Przełącznik, który podręcznik nazywa po angielsku: (plik interfejsu
        # w zasobach programu, identyfikator przełącznika, domena tłumaczeń).
        self.przelacznik = przelacznik
        # Wpis terminalu, który ma wybrać xdg-terminal-exec: GLib z Debianu 13
        # pyta go przed wszystkimi terminalami ze swojej listy.
        self.wpis_terminalu = wpis_terminalu


TERMINALE = {
    "xterm": Terminal("xterm", ["xterm"], "^xterm$", "xterm"),
    # Nazwa klasy okna: w Debianie 12 gnome-terminal-server, w 13 identyfikator
    # aplikacji org.gnome.Terminal.
    "gnome-terminal": Terminal("gnome-terminal", ["gnome-terminal"],
                               "^(gnome-terminal-server|org[.]gnome[.]Terminal)$",
                               "gnome-terminal-server",
                               uslugi=["gnome-terminal-server", "dconf-service"], magistrala=True,
                               porada_w_podreczniku="org.gnome.Terminal", inne_profile=True),
    # Ptyxis (GTK 4) otwiera z menu tylko xdg-terminal-exec: GLib go nie zna.
    # Program działa w nim jako dziecko ptyxis-agent.
    "ptyxis": Terminal("ptyxis", ["xdg-terminal-exec", "ptyxis"],
                       "^(ptyxis|org[.]gnome[.]Ptyxis)$", "ptyxis",
                       uslugi=["ptyxis", "ptyxis-agent", "dconf-service"], magistrala=True,
                       porada_w_podreczniku="org.gnome.Ptyxis", profil_po_otwarciu=True,
                       przelacznik=("/org/gnome/Ptyxis/ptyxis-preferences-window.ui",
                                    "bold_is_bright", "ptyxis"),
                       wpis_terminalu="org.gnome.Ptyxis.desktop"),
}


def rozbierz_ekran(tekst):
    """Linie ekranu z xterm jako listy par (znak, kolor liter 0-15 albo None)."""
    linie, linia, kolor = [], [], None
    for m in re.finditer(r"\x1b\[([0-9;]*)m|\x1b#[0-9]|(\r)|(\n)|(.)", tekst, re.S):
        if m.group(1) is not None:
            parametry = [int(p) if p else 0 for p in m.group(1).split(";")]
            i = 0
            while i < len(parametry):
                p = parametry[i]
                if p in (0, 39):
                    kolor = None
                elif 30 <= p <= 37:
                    kolor = p - 30
                elif 90 <= p <= 97:
                    kolor = p - 90 + 8  # jasne odmiany 8-15
                elif p in (38, 48):
                    # Kolor rozszerzony: 5;n albo 2;r;g;b.
                    i += 2 if i + 1 < len(parametry) and parametry[i + 1] == 5 else 4
                i += 1
        elif m.group(3) is not None:
            linie.append(linia)
            linia = []
        elif m.group(4) is not None:
            linia.append((m.group(4), kolor))
    if linia:
        linie.append(linia)
    return linie


def tekst_linii(linia):
    return "".join(znak for znak, _ in linia).rstrip()


def ostatnia_niepusta(linie):
    teksty = [tekst_linii(linia) for linia in linie if tekst_linii(linia)]
    return teksty[-1] if teksty else ""


def pokaz(linie):
    return "\n".join("  |" + tekst_linii(linia) for linia in linie)


def sprawdz_kolor(linia, dozwolone):
    """Każdy znak linii (poza spacjami) ma ten sam kolor liter, jeden z dozwolonych."""
    kolory = {k for znak, k in linia if znak != " "}
    if len(kolory) != 1 or not kolory <= dozwolone:
        raise Blad(f"„{tekst_linii(linia)}” ma kolory {kolory}, nie jeden z {dozwolone}")


# Zrzut okna: paski tła, na którym pisze program, na jasnym tle okna.
TLO_OKNA = 200  # piksel tła okna ma każdą składową co najmniej taką
MIN_DLUGOSC = 20  # krótsze ciemne odcinki to litery zwykłego tekstu
MIN_WYSOKOSC = 6  # niższe to linie ramek i menu


def wczytaj_xwd(dane):
    """(szerokość, wysokość, wiersze pikseli R, G, B jako bajty) z pliku xwd."""
    naglowek = struct.unpack(">25I", dane[:100])
    rozmiar, wersja, format_, _, szer, wys = naglowek[:6]
    kolejnosc, bity, bajty_linii = naglowek[7], naglowek[11], naglowek[12]
    maski, kolory = naglowek[14:17], naglowek[19]
    if wersja != 7 or format_ != 2 or bity != 32 or maski != (0xFF0000, 0xFF00, 0xFF):
        raise BladSrodowiska(f"nieznany format xwd: {naglowek}")
    # Piksel 32-bitowy: XRGB od najstarszego bajtu (kolejność 1) albo odwrotnie.
    r, g, b = (1, 2, 3) if kolejnosc == 1 else (2, 1, 0)
    poczatek = rozmiar + 12 * kolory
    wiersze = []
    for y in range(wys):
        wiersz = dane[poczatek + y * bajty_linii:poczatek + y * bajty_linii + 4 * szer]
        wiersze.append((wiersz[r::4], wiersz[g::4], wiersz[b::4]))
    return szer, wys, wiersze


JASNY = bytes(0 if v < TLO_OKNA else 1 for v in range(256))


def paski(dane):
    """Poziome paski zrzutu jako (y0, y1, x0, x1): prostokąty pikseli innych niż tło okna."""
    szer, _, wiersze = wczytaj_xwd(dane)
    otwarte, gotowe = {}, []
    for y, (r, g, b) in enumerate(wiersze):
        # Piksel należy do paska, gdy któraś składowa jest poniżej tła okna.
        jasne = (int.from_bytes(r.translate(JASNY), "big") & int.from_bytes(g.translate(JASNY), "big")
                 & int.from_bytes(b.translate(JASNY), "big"))
        maska = (int.from_bytes(b"\x01" * szer, "big") ^ jasne).to_bytes(szer, "big")
        for m in re.finditer(rb"\x01{%d,}" % MIN_DLUGOSC, maska):
            klucz = (m.start(), m.end())
            if klucz in otwarte and otwarte[klucz][1] == y - 1:
                otwarte[klucz][1] = y
            else:
                if klucz in otwarte:
                    gotowe.append((otwarte[klucz][0], otwarte[klucz][1] + 1) + klucz)
                otwarte[klucz] = [y, y]
    gotowe += [(y0, y1 + 1) + klucz for klucz, (y0, y1) in otwarte.items()]
    return sorted((p for p in gotowe if p[1] - p[0] >= MIN_WYSOKOSC), key=lambda p: (p[0], p[2])), wiersze


def luminancja(piksel):
    """Względna luminancja piksela sRGB, jak w WCAG."""
    wynik = 0.0
    for waga, skladowa in zip((0.2126, 0.7152, 0.0722), piksel):
        v = skladowa / 255
        wynik += waga * (v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4)
    return wynik


def kontrast_paska(wiersze, pasek):
    """Kontrast (jak w WCAG: 1 to brak różnicy, 21 biel na czerni) najbardziej
    odmiennego piksela paska z jego tłem, czyli najczęstszym pikselem."""
    y0, y1, x0, x1 = pasek
    piksele = collections.Counter()
    for y in range(y0, y1):
        piksele.update(zip(*(kanal[x0:x1] for kanal in wiersze[y])))
    tlo = luminancja(piksele.most_common(1)[0][0]) + 0.05
    return max(max(luminancja(p) + 0.05, tlo) / min(luminancja(p) + 0.05, tlo) for p in piksele)


# Szare litery na czarnym pasku: poniżej pierwszego progu ich nie widać,
# od drugiego są czytelne (po poradzie z podręcznika GNOME Terminal i Ptyxis
# mają 2,5–2,8), pomiędzy ledwo (MATE Terminal, Tilix: około 1,7).
NIEWIDOCZNY_PONIZEJ = 1.2
WIDOCZNY_OD = 2.0


def barwa_paska(wiersze, pasek):
    """Nazwa barwy liter na pasku: z nasyconych pikseli, inaczej szary,
    ledwo widoczny albo niewidoczny, z kontrastu z tłem paska."""
    y0, y1, x0, x1 = pasek
    suma, ile = [0, 0, 0], 0
    for y in range(y0, y1):
        r, g, b = (kanal[x0:x1] for kanal in wiersze[y])
        for piksel in zip(r, g, b):
            if max(piksel) - min(piksel) > 60:
                for i in range(3):
                    suma[i] += piksel[i]
                ile += 1
    if ile < 10:
        # Litery w kolorze tła paska (pogrubiona czerń na czerni) nie różnią się od niego.
        kontrast = kontrast_paska(wiersze, pasek)
        if kontrast < NIEWIDOCZNY_PONIZEJ:
            return "niewidoczny"
        return "szary" if kontrast >= WIDOCZNY_OD else f"ledwo widoczny ({kontrast:.2f})"
    odcien = colorsys.rgb_to_hsv(*(s / ile / 255 for s in suma))[0] * 360
    if odcien < 20 or odcien > 340:
        return "czerwony"
    if odcien < 75:
        return "żółty"
    if 160 <= odcien <= 200:
        return "turkusowy"
    return f"odcień {odcien:.0f}°"


def opis_paskow(dane, komorka):
    """Paski zrzutu jako [(barwa, liczba komórek)]; komorka: (x pierwszej kolumny,
    szerokość komórki) albo None, wtedy z pierwszego paska, który ma być tytułem."""
    lista, wiersze = paski(dane)
    if not lista:
        return [], None
    if komorka is None:
        komorka = (lista[0][2], (lista[0][3] - lista[0][2]) / len(TYTUL[1]))
    wynik = []
    for pasek in lista:
        komorki = (pasek[3] - pasek[2]) / komorka[1]
        if abs(komorki - round(komorki)) > 0.25 or pasek[2] != komorka[0]:
            # Pasek, który nie zaczyna się w pierwszej kolumnie albo nie jest
            # całą liczbą komórek, nie jest tekstem programu.
            wynik.append((barwa_paska(wiersze, pasek), f"{komorki:.2f} od x={pasek[2]}"))
        else:
            wynik.append((barwa_paska(wiersze, pasek), round(komorki)))
    return wynik, komorka


def paski_po_rozmowie(pogrubiony):
    """Oczekiwane paski ostatniego ekranu; pogrubiony: barwa nagłówka i zamknięcia."""
    # Tytuł jest już przewinięty poza 24 linie okna.
    return ([("czerwony", len(BLAD)), (pogrubiony, len(NAGLOWEK))]
            + [("żółty", len(linia)) for linia in BLOK] + [(pogrubiony, len(ZAMKNIECIE))])


def dzieci(rodzic):
    """Żyjące procesy, których rodzicem jest podany proces."""
    wynik = []
    for nazwa in os.listdir("/proc"):
        if not nazwa.isdigit():
            continue
        try:
            with open(f"/proc/{nazwa}/stat") as plik:
                stat = plik.read()
        except OSError:
            continue
        if int(stat.rsplit(")", 1)[1].split()[1]) == rodzic:
            wynik.append(int(nazwa))
    return wynik


def program_procesu(pid):
    """Program procesu; pusty, gdy procesu nie ma albo to już zombie."""
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


class Pulpit:
    """Xvfb, magistrala sesji i wszystko, co na nich uruchomiono."""

    def __init__(self, katalog, prefiks, terminal, programy):
        self.katalog = katalog
        self.prefiks = prefiks
        self.terminal = terminal
        self.programy = programy  # pełne ścieżki narzędzi testu
        self.zakonczone = {}
        self.magistrala = None
        odczyt, zapis = os.pipe()
        self.xvfb = subprocess.Popen(
            # -noreset: bez niego serwer po rozłączeniu ostatniego klienta (np.
            # xdotool, który szuka okna) zaczyna od nowa, a terminal łączący się
            # w tej chwili dostaje „Can't open display”; pod obciążeniem to
            # się zdarza.
            [programy["Xvfb"], "-displayfd", str(zapis), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[zapis], stdin=subprocess.DEVNULL,
            stdout=open(os.path.join(katalog, "xvfb.log"), "wb"), stderr=subprocess.STDOUT)
        os.close(zapis)
        # Xvfb pisze numer ekranu, gdy już przyjmuje klientów; EOF to jego koniec.
        with os.fdopen(odczyt) as plik:
            numer = plik.readline().strip()
        if not numer.isdigit():
            raise BladSrodowiska("Xvfb nie wystartował:\n" + self.log("xvfb.log"))
        self.ekran_x = ":" + numer

        # PATH z jednym terminalem: GLib nie ma innego do wyboru. Exec=kalendarz
        # to program z instalacji, jak u użytkownika z ~/.local/bin w PATH.
        sciezka = os.path.join(katalog, "path")
        os.mkdir(sciezka)
        for nazwa in terminal.programy + ["true"]:
            os.symlink(programy[nazwa], os.path.join(sciezka, nazwa))
        dom = os.path.join(katalog, "dom")
        uruchomienie = os.path.join(katalog, "run")
        os.mkdir(dom)
        os.mkdir(uruchomienie, 0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "GNOME_TERMINAL_", "DBUS_", "GTK_", "VTE_"))
                    and k not in ("XAUTHORITY", "SESSION_MANAGER", "WAYLAND_DISPLAY")}
        self.env.update(
            DISPLAY=self.ekran_x,
            PATH=sciezka + os.pathsep + os.path.join(prefiks, "bin"),
            LC_ALL="C.UTF-8",
            HOME=dom,
            XDG_RUNTIME_DIR=uruchomienie,
            # Bez czytnika ekranu: GTK nie uruchamia magistrali dostępności.
            NO_AT_BRIDGE="1",
            # Domyślny motyw Debiana (jasne okno), niezależnie od ustawień w /etc.
            GTK_THEME="Adwaita",
            # Bez magistrali sesji, jak w czystym korzeniu: GLib nie uruchamia jej sam.
            DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(katalog, "brak-magistrali"),
            # To samo dla GTK 4: bez magistrali dostępności i bez GL, którego
            # Xvfb nie musi mieć; piksele liter są te same.
            GTK_A11Y="none",
            GSK_RENDERER="cairo")
        if terminal.wpis_terminalu:
            # Wybór terminalu tak, jak robi to użytkownik (xdg-terminals.list);
            # xdg-terminal-exec to skrypt powłoki, który potrzebuje tr, md5sum
            # i innych narzędzi, więc PATH systemu idzie za katalogiem testu.
            # Okno i tak sprawdzamy po procesie terminalu.
            konfiguracja = os.path.join(dom, ".config")
            os.mkdir(konfiguracja)
            with open(os.path.join(konfiguracja, "xdg-terminals.list"), "w") as plik:
                plik.write(terminal.wpis_terminalu + "\n")
            self.env["PATH"] += os.pathsep + os.environ.get("PATH", os.defpath)
        if terminal.magistrala:
            self.uruchom_magistrale()

    def uruchom_magistrale(self):
        wynik = subprocess.run(
            [self.programy["dbus-daemon"], "--session", "--fork", "--print-address=1",
             "--print-pid=1", "--address=unix:path=" + os.path.join(self.katalog, "magistrala")],
            env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=zostalo())
        pola = wynik.stdout.split()
        if wynik.returncode != 0 or len(pola) != 2 or not pola[1].isdigit():
            raise BladSrodowiska(f"dbus-daemon: {wynik.returncode} {wynik.stdout} {wynik.stderr}")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = pola[0]
        self.magistrala = int(pola[1])

    def log(self, nazwa):
        with open(os.path.join(self.katalog, nazwa), errors="replace") as plik:
            return plik.read()

    def xdotool(self, *argumenty, sprawdz=True):
        wynik = subprocess.run([self.programy["xdotool"], *argumenty], env=self.env,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=zostalo())
        if sprawdz and wynik.returncode != 0:
            raise BladSrodowiska(f"xdotool {' '.join(argumenty)}: {wynik.returncode} {wynik.stderr}")
        return wynik

    def okna(self):
        wynik = self.xdotool("search", "--onlyvisible", "--classname", self.terminal.klasa,
                             sprawdz=False)
        return wynik.stdout.split()

    def zbierz(self):
        """Zbiera zakończone procesy, także przejęte po gio launch."""
        while True:
            try:
                pid, status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            self.zakonczone[pid] = status

    def uruchomione(self):
        """Żyjące procesy z wpisu: nasze dzieci oprócz Xvfb i magistrali."""
        self.zbierz()
        return [pid for pid in dzieci(os.getpid()) if pid not in (self.xvfb.pid, self.magistrala)]

    def uruchomione_poza(self, programy):
        """Uruchomione procesy oprócz tych z podanymi nazwami programów."""
        return [pid for pid in self.uruchomione()
                if os.path.basename(program_procesu(pid)) not in programy]

    def czekaj(self, warunek, opis, zywy=None):
        """Czeka na warunek; Blad, gdy okno zywy zniknie wcześniej."""
        while True:
            if self.xvfb.poll() is not None or self.xvfb.pid in self.zakonczone:
                raise BladSrodowiska("Xvfb się zakończył:\n" + self.log("xvfb.log"))
            if self.magistrala is not None and self.magistrala in self.zakonczone:
                raise BladSrodowiska("magistrala sesji się zakończyła")
            wynik = warunek()
            if wynik:
                return wynik
            if zywy is not None and zywy not in self.okna():
                raise Blad(f"okno {self.terminal.nazwa} zniknęło, zanim: {opis}")
            if po_terminie():
                zawieszenie(f"{self.terminal.nazwa}: {opis}")
            time.sleep(0.05)

    def sprzataj(self):
        """Kończy po numerach to, co zostało z poprzedniego przebiegu."""
        for pid in self.uruchomione():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.czekaj(lambda: not self.uruchomione(), "sprzątnięte procesy z wpisu")

    def program_w_oknie(self, proces):
        """Proces programu z instalacji, potomek procesu okna (Ptyxis uruchamia
        go przez ptyxis-agent), albo None."""
        program = os.path.realpath(os.path.join(self.prefiks, "bin", "kalendarz"))
        kolejka = dzieci(proces)
        while kolejka:
            pid = kolejka.pop()
            if program_procesu(pid) == program:
                return pid
            kolejka += dzieci(pid)
        return None

    def zamknij(self):
        self.sprzataj()
        if self.magistrala is not None:
            try:
                os.kill(self.magistrala, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.czekaj(lambda: self.zbierz() or self.magistrala in self.zakonczone
                        or not os.path.exists(f"/proc/{self.magistrala}"),
                        "koniec magistrali sesji")
        self.xvfb.terminate()
        try:
            # Bez terminu: sprzątanie idzie też po zawieszeniu; siatką jest TIMEOUT ctest.
            self.xvfb.wait()
        except ChildProcessError:
            pass

    def powloka(self, polecenia):
        """Polecenia powłoki w tej sesji (dconf w katalogu domowym testu)."""
        # Jak w powłoce użytkownika: PATH z gsettings i tr, nie PATH testu.
        env = dict(self.env, PATH=os.environ.get("PATH", os.defpath))
        return subprocess.run([self.programy["sh"], "-ec", polecenia], env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=zostalo())

    def w_powloce(self, polecenia, opis):
        """Polecenia, które mają się udać; ich wyjście."""
        wynik = self.powloka(polecenia)
        if wynik.returncode != 0:
            raise Blad(f"{opis}: {wynik.returncode} {wynik.stderr}")
        return wynik.stdout

    def porada(self, profil=None):
        """Polecenia z podręcznika; z profilem tak, jak podręcznik mówi o innym
        profilu: jego identyfikator zamiast wywołania gsettings w pierwszym poleceniu."""
        polecenia = polecenia_z_podrecznika(self.prefiks, self.terminal.porada_w_podreczniku)
        if profil is not None:
            polecenia, ile = re.subn(r"^profil=\$\(.*\)$", f"profil={profil}", polecenia,
                                     count=1, flags=re.M)
            if ile != 1:
                raise Blad(f"pierwsze polecenie z podręcznika to nie profil=$(...):\n{polecenia}")
        return polecenia

    def wlacz_jasny_pogrubiony(self, profil=None):
        polecenia = self.porada(profil)
        print(f"  polecenia z podręcznika:\n{polecenia}", end="")
        self.w_powloce(polecenia, "polecenie z podręcznika")

    def nowy_profil_domyslny(self):
        """Dodaje profil GNOME Terminal i robi go domyślnym; (poprzedni domyślny, nowy)."""
        profil = str(uuid.uuid4())
        poprzedni = self.w_powloce(
            "gsettings get org.gnome.Terminal.ProfilesList default | tr -d \"'\"",
            "profil domyślny").strip()
        self.w_powloce(f"gsettings set org.gnome.Terminal.ProfilesList list \"['{poprzedni}', '{profil}']\"",
                       "nowy profil")
        self.ustaw_domyslny(profil)
        return poprzedni, profil

    def ustaw_domyslny(self, profil):
        self.w_powloce(f"gsettings set org.gnome.Terminal.ProfilesList default {profil}",
                       "profil domyślny")

    def strona_podrecznika(self):
        """Zainstalowana strona podręcznika tak, jak ją czyta użytkownik."""
        wynik = man_kalendarz(self.programy["man"], self.prefiks, MANWIDTH="80")
        if wynik.returncode != 0:
            raise BladSrodowiska(f"man kalendarz: {wynik.returncode} {wynik.stderr}")
        return wynik.stdout

    def sprawdz_przelacznik(self):
        """Podręcznik nazywa przełącznik i kartę tak, jak okno preferencji
        terminalu, i słusznie mówi, że polskiego tłumaczenia nie ma."""
        plik, identyfikator, domena = self.terminal.przelacznik
        wynik = subprocess.run([self.programy["gresource"], "extract",
                                self.programy[self.terminal.proces_okna], plik],
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=zostalo())
        if wynik.returncode != 0:
            raise Blad(f"gresource extract {plik}: {wynik.returncode} {wynik.stderr!r}")
        strona = " ".join(self.strona_podrecznika().split())
        for karta in ET.fromstring(wynik.stdout).iter("object"):
            przelaczniki = [o for o in karta.iter("object") if o.get("id") == identyfikator]
            if karta.get("class") == "AdwPreferencesPage" and przelaczniki:
                napisy = [karta.findtext("property[@name='title']"),
                          przelaczniki[0].findtext("property[@name='title']")]
                break
        else:
            raise Blad(f"w {plik} nie ma karty z przełącznikiem {identyfikator}")
        brak = [napis for napis in napisy if napis not in strona]
        if brak:
            raise Blad(f"podręcznik nie nazywa {brak} tak jak {self.terminal.nazwa}")
        # Tłumaczenia leżą obok programu: /usr/bin/ptyxis, /usr/share/locale.
        katalog = os.path.join(os.path.dirname(os.path.dirname(
            os.path.realpath(self.programy[self.terminal.proces_okna]))), "share", "locale")
        tlumaczenie = gettext.find(domena, katalog, languages=["pl"])
        if tlumaczenie:
            raise Blad(f"podręcznik mówi, że {self.terminal.nazwa} nie ma polskiego"
                                f" tłumaczenia, a jest {tlumaczenie}")
        print(f"podręcznik nazywa kartę i przełącznik jak {self.terminal.nazwa}: {napisy},"
              " bez polskiego tłumaczenia")


    def przebieg(self, wpis, numer, pogrubiony="niewidoczny"):
        """Uruchamia wpis z menu i rozmawia z programem w oknie terminalu."""
        self.bylo_pytanie = False
        env = dict(self.env)
        zrzuty = os.path.join(self.katalog, f"ekrany.{numer}")
        if self.terminal.nazwa == "xterm":
            zasoby = os.path.join(self.katalog, f"zasoby.{numer}")
            with open(zasoby, "w") as plik:
                # Bez klasy na początku: uxterm zmienia klasę na UXTerm.
                # Pełna ścieżka cat: PATH testu ma tylko terminal.
                plik.write(f"*printerCommand: {shlex.quote(self.programy['cat'])}"
                           f" >> {shlex.quote(zrzuty)}\n"
                           "*printerFormFeed: true\n"
                           "*VT100.translations: #override <Key>F12: print(colorAttrs)\n")
            env["XENVIRONMENT"] = zasoby
        log = f"gio.{numer}.log"
        with open(os.path.join(self.katalog, log), "wb") as wyjscie:
            wynik = subprocess.run([self.programy["gio"], "launch", wpis], env=env,
                                   stdin=subprocess.DEVNULL, stdout=wyjscie,
                                   stderr=subprocess.STDOUT, timeout=zostalo())
        if wynik.returncode != 0:
            raise Blad(f"gio launch: wynik {wynik.returncode}:\n{self.log(log)}")

        # gio launch już się skończył, więc to, co uruchomił, jest naszym dzieckiem
        # albo już się skończyło. gnome-terminal-server kończy się sam, gdy nie
        # ma już okna.
        nazwa = self.terminal.nazwa

        def okno_albo_koniec():
            okna = self.okna()
            if okna:
                return okna[0]
            if not self.uruchomione_poza(BEZ_OKNA):
                raise Blad(f"żaden uruchomiony proces już nie działa, a okna {nazwa} nie ma;"
                                    f" wyjście gio launch i programu:\n{self.log(log)}")
            return None
        try:
            okno = self.czekaj(okno_albo_koniec, f"okno {nazwa}")
        except Blad as blad:
            # Gdy nic już nie działa, komunikat ma już wyjście gio launch.
            procesy = [f"{pid} {program_procesu(pid) or '?'}" for pid in self.uruchomione_poza(BEZ_OKNA)]
            if not procesy:
                raise
            raise Blad(f"{blad}; działają: {', '.join(procesy)};"
                                f" wyjście gio launch i programu:\n{self.log(log)}") from None
        try:
            proces = int(self.xdotool("getwindowpid", okno).stdout)
            with open(f"/proc/{proces}/cmdline", "rb") as plik:
                polecenie = plik.read().split(b"\0")[:-1]
            program = program_procesu(proces)
        except (BladSrodowiska, ValueError, OSError):
            # Terminal z programem, który kończy się od razu, znika w tej chwili.
            if okno in self.okna():
                raise
            raise Blad(f"okno {nazwa} zniknęło zaraz po pojawieniu się") from None
        print(f"  okno {okno}: {' '.join(a.decode(errors='replace') for a in polecenie)}")
        if proces not in self.uruchomione():
            raise Blad(f"okno {nazwa} nie pochodzi z gio launch (proces {proces})")
        if os.path.basename(program) != self.terminal.proces_okna:
            raise Blad(f"okno {nazwa} ma proces {program}, nie {self.terminal.proces_okna}")

        # Bez menedżera okien fokus dajemy sami; klawisze z XTEST idą do okna
        # z fokusem. Czekamy, aż serwer X go pokaże.
        def fokus():
            if self.xdotool("getwindowfocus", sprawdz=False).stdout.split() == [okno]:
                return True
            self.xdotool("windowfocus", okno, sprawdz=False)
            return False
        self.czekaj(fokus, f"fokus na oknie {nazwa}", okno)

        if nazwa == "xterm":
            program, przeczytane = self.rozmowa_xterm(okno, proces, zrzuty)
        else:
            program, przeczytane = self.rozmowa_po_pikselach(okno, proces, pogrubiony)

        # Okno ma zniknąć przez ENTER, a nie samo: program z wpisu wciąż
        # działa i czeka na klawisz.
        self.czekaj(lambda: przeczytane(program) and zablokowany(program, 0),
                    "program czeka na zamykający ENTER", okno)
        self.xdotool("key", "Return")
        uslugi = {*self.terminal.uslugi, *uslugi_sesji()}
        self.czekaj(lambda: okno not in self.okna() and not self.uruchomione_poza(uslugi)
                    and program_procesu(program) == "",
                    f"okno zamknięte, {nazwa} i program zakończone po ENTER")

    def rozmowa_xterm(self, okno, xterm, zrzuty):
        def ekran():
            przed = self.liczba_ekranow(zrzuty)
            self.xdotool("key", "F12")
            self.czekaj(lambda: self.liczba_ekranow(zrzuty) > przed, "ekran z xterm", okno)
            with open(zrzuty, encoding="utf-8", errors="replace") as plik:
                return rozbierz_ekran(plik.read().split("\f")[-2])

        def czekaj_na_linie(tekst):
            ostatni = []

            def jest():
                ostatni[:] = ekran()
                return ostatnia_niepusta(ostatni) == tekst
            try:
                self.czekaj(jest, f"ostatnia linia „{tekst}”", okno)
            except Blad as blad:
                raise Blad(f"{blad}; ostatni ekran:\n{pokaz(ostatni)}") from None
            return ostatni

        # Pierwszy ekran: pusta linia, turkusowy tytuł, pusta linia, nagłówek
        # i pierwsze pytanie, od góry okna.
        linie = czekaj_na_linie(ROZMOWA[0][0])
        self.bylo_pytanie = True
        if [tekst_linii(linia) for linia in linie[:len(TYTUL)]] != TYTUL:
            raise Blad(f"pierwszy ekran to nie tytuł i pierwsze pytanie:\n{pokaz(linie)}")
        sprawdz_kolor(linie[1], TURKUSOWY)

        for pytanie, odpowiedz in ROZMOWA:
            czekaj_na_linie(pytanie)
            # ENTER dopiero, gdy terminal pokazał wpisaną odpowiedź: wtedy
            # to samo pytanie po odpowiedzi nie wygląda już na następne.
            self.xdotool("type", "--", odpowiedz)
            czekaj_na_linie(f"{pytanie} {odpowiedz}")
            self.xdotool("key", "Return")
        linie = czekaj_na_linie(ZAMKNIECIE)

        # Blok wydarzenia: trzy kolejne linie po nagłówku, każdy znak żółty;
        # komunikat o błędzie czerwony.
        teksty = [tekst_linii(linia) for linia in linie]
        if NAGLOWEK not in teksty:
            raise Blad(f"na ekranie nie ma „{NAGLOWEK}”:\n{pokaz(linie)}")
        poczatek = teksty.index(NAGLOWEK)
        for i in range(poczatek, len(teksty) - len(BLOK) + 1):
            if teksty[i:i + len(BLOK)] == BLOK:
                break
        else:
            raise Blad(f"na ekranie nie ma bloku {BLOK}:\n{pokaz(linie)}")
        kolorowe = [(linia, ZOLTY) for linia in linie[i:i + len(BLOK)]]
        kolorowe += [(linia, CZERWONY) for linia in linie if tekst_linii(linia) == BLAD]
        if len(kolorowe) != len(BLOK) + 1:
            raise Blad(f"na ekranie nie ma „{BLAD}”:\n{pokaz(linie)}")
        # Nagłówek listy i zamykające pytanie: pogrubiona czerń.
        kolorowe += [(linia, CZARNY) for linia in (linie[poczatek], linie[teksty.index(ZAMKNIECIE)])]
        for linia, kolor in kolorowe:
            sprawdz_kolor(linia, kolor)
        print(f"  ekran przed zamknięciem:\n{pokaz(linie)}")
        program = self.czekaj(lambda: self.program_w_oknie(xterm), "program z wpisu w oknie xterm",
                              okno)
        # Ekran już pokazał zamykające pytanie: program przeczytał wszystko.
        return program, lambda _: True

    def rozmowa_po_pikselach(self, okno, proces, pogrubiony):
        ostatnie = []
        komorka = []
        zrzut = []

        def czekaj_na_paski(oczekiwane, opis):
            def sa():
                wynik = subprocess.run([self.programy["xwd"], "-silent", "-id", okno],
                                       env=self.env, stdin=subprocess.DEVNULL,
                                       capture_output=True, timeout=zostalo())
                if wynik.returncode != 0:
                    return False
                zrzut[:] = [wynik.stdout]
                ostatnie[:], wymiary = opis_paskow(wynik.stdout, komorka[0] if komorka else None)
                if not komorka and ostatnie == oczekiwane:
                    komorka.append(wymiary)
                # Kursor za zamykającym pytaniem miga: pasek jest o komórkę dłuższy albo nie.
                if ostatnie and ostatnie[-1] == (pogrubiony, len(ZAMKNIECIE) + 1):
                    ostatnie[-1] = (pogrubiony, len(ZAMKNIECIE))
                return ostatnie == oczekiwane
            try:
                self.czekaj(sa, opis, okno)
            except Blad as blad:
                raise Blad(f"{blad}; paski (barwa, komórki) na ostatnim zrzucie:"
                                    f" {ostatnie}, oczekiwane {oczekiwane}") from None

        # Pierwszy ekran: sam turkusowy tytuł na czarnym tle.
        czekaj_na_paski([("turkusowy", len(TYTUL[1]))], "turkusowy tytuł na pierwszym ekranie")
        program = self.czekaj(lambda: self.program_w_oknie(proces),
                              f"program z wpisu w oknie {self.terminal.nazwa}", okno)
        poczatek, = self.czekaj(lambda: zablokowany(program, 0)
                                and (licznik_io(program, "rchar"),),
                                "program czeka na nazwę wydarzenia", okno)
        self.bylo_pytanie = True
        wpisane = 0

        def przeczytane(pid):
            return licznik_io(pid, "rchar") == poczatek + wpisane

        for _, odpowiedz in ROZMOWA:
            self.czekaj(lambda: przeczytane(program) and zablokowany(program, 0),
                        "program przeczytał poprzednie odpowiedzi i czeka", okno)
            self.xdotool("type", "--", odpowiedz)
            self.xdotool("key", "Return")
            wpisane += len(odpowiedz.encode()) + 1
        czekaj_na_paski(paski_po_rozmowie(pogrubiony), "lista i zamykające pytanie na ekranie")
        print(f"  paski na ekranie przed zamknięciem (barwa, komórki): {ostatnie}")
        lista, wiersze = paski(zrzut[0])
        print(f"  kontrast nagłówka i zamykającego pytania z tłem paska:"
              f" {kontrast_paska(wiersze, lista[1]):.2f}, {kontrast_paska(wiersze, lista[-1]):.2f}")
        return program, przeczytane

    @staticmethod
    def liczba_ekranow(zrzuty):
        try:
            with open(zrzuty, "rb") as plik:
                return plik.read().count(b"\f")
        except FileNotFoundError:
            return 0


def potrzebne_programy(terminal):
    """Pełne ścieżki wszystkiego, czego test używa, albo powód pominięcia."""
    nazwy = ["Xvfb", "xdotool", "gio", "true"] + terminal.programy
    if terminal.nazwa == "xterm":
        nazwy.append("cat")
    if terminal.magistrala:
        nazwy += ["dbus-daemon", "xwd", "gsettings", "sh", "tr"]
    if terminal.przelacznik:
        nazwy += ["man", "gresource"]
    programy = {nazwa: shutil.which(nazwa) for nazwa in nazwy}
    brak = [(nazwa, PAKIETY.get(nazwa, nazwa)) for nazwa, sciezka in programy.items() if not sciezka]
    return programy, brak


# Pakiet Debiana z programem, gdy ma inną nazwę niż program.
PAKIETY = {"Xvfb": "xvfb", "gio": "libglib2.0-bin", "gsettings": "libglib2.0-bin",
           "gresource": "libglib2.0-bin", "dbus-daemon": "dbus", "xwd": "x11-apps", "man": "man-db",
           "true": "coreutils", "cat": "coreutils", "tr": "coreutils", "sh": "dash"}


def z_menu(terminal, prefiks, natywne):
    # Wykrywanie przed brakami: przy --natywne wykryty emulator to błąd
    # (BLAD_WYKRYWANIA) na każdej maszynie, także bez Xvfb.
    prefiks = os.path.abspath(prefiks)
    program = os.path.join(prefiks, "bin", "kalendarz")
    emulator = wykryty_emulator([program], program, natywne)
    if emulator:
        pomin(f"pulpit.{terminal.nazwa}: pominięte pod emulatorem {emulator}: program z wpisu"
              " test rozpoznaje po /proc/PID/exe, a to plik emulatora")
    programy, brak = potrzebne_programy(terminal)
    if brak:
        brak_pakietu(brak, f"test uruchomienia z menu w {terminal.nazwa}")
    wpis = os.path.join(prefiks, "share", "applications", "kalendarz.desktop")
    with open(wpis, encoding="utf-8") as plik:
        tresc = plik.read()

    # Procesy osierocone przez gio launch i magistralę trafiają do nas, nie do init.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("prctl(PR_SET_CHILD_SUBREAPER):", os.strerror(ctypes.get_errno()))
        return 1

    # Przerwane CI albo limit czasu kończą test sygnałem: sprzątanie w finally
    # ma i wtedy zakończyć Xvfb, magistralę, terminal i program oraz usunąć katalog.
    for sygnal in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sygnal, lambda numer, _: sys.exit(128 + numer))

    with tempfile.TemporaryDirectory() as katalog:
        pulpit = None
        try:
            pulpit = Pulpit(katalog, prefiks, terminal, programy)
            print(f"wpis {wpis}, ekran {pulpit.ekran_x}, terminal {terminal.nazwa}")
            try:
                if terminal.przelacznik:
                    pulpit.sprawdz_przelacznik()
                if terminal.profil_po_otwarciu:
                    polecenia = pulpit.porada()
                    print(f"polecenia z podręcznika:\n{polecenia}", end="")
                    wynik = pulpit.powloka(polecenia)
                    if wynik.returncode == 0:
                        raise Blad("polecenia z podręcznika udały się przed pierwszym"
                                            f" otwarciem {terminal.nazwa}")
                    print("przed pierwszym otwarciem kończą się błędem:", wynik.stderr.strip())
                pulpit.przebieg(wpis, 0)
                print("wpis z menu: pytania, żółta lista i zamknięte okno po ENTER")
                if terminal.porada_w_podreczniku:
                    pulpit.sprzataj()
                    pulpit.wlacz_jasny_pogrubiony()
                    pulpit.przebieg(wpis, "jasny", pogrubiony="szary")
                    print("po poleceniu z podręcznika nagłówek i zamykające pytanie są szare")
                if terminal.inne_profile:
                    # Porada zmieniła tylko profil domyślny; inny profil dostaje
                    # ją tak, jak podręcznik mówi, i menu otwiera go, gdy jest domyślny.
                    poprzedni, inny = pulpit.nowy_profil_domyslny()
                    pulpit.sprzataj()
                    pulpit.przebieg(wpis, "inny profil")
                    print("w innym profilu bez porady nagłówek i zamykające pytanie są niewidoczne")
                    pulpit.ustaw_domyslny(poprzedni)
                    pulpit.wlacz_jasny_pogrubiony(inny)
                    pulpit.ustaw_domyslny(inny)
                    pulpit.sprzataj()
                    pulpit.przebieg(wpis, "inny profil jasny", pogrubiony="szary")
                    print("po poradzie dla innego profilu są w nim szare")
            except Blad as blad:
                print(f"BŁĄD: wpis z menu: {blad}")
                return 1
            for numer, (nazwa, stary, nowy) in enumerate(ZEPSUTE, 1):
                if stary not in tresc:
                    print(f"BŁĄD: we wpisie nie ma {stary.strip()!r}, nie ma czego psuć")
                    return 1
                pulpit.sprzataj()
                kopia = os.path.join(katalog, f"zepsuty{numer}.desktop")
                with open(kopia, "w", encoding="utf-8") as plik:
                    plik.write(tresc.replace(stary, nowy))
                try:
                    pulpit.przebieg(kopia, numer)
                except Blad as blad:
                    if pulpit.bylo_pytanie:
                        print(f"BŁĄD: zepsuty wpis ({nazwa}) zawiódł dopiero po pytaniu: {blad}")
                        return 1
                    print(f"zepsuty wpis ({nazwa}) nie przechodzi, jak trzeba: {blad}")
                    continue
                print(f"BŁĄD: zepsuty wpis ({nazwa}) przeszedł: test go nie odróżnia")
                return 1
        except BladSrodowiska as blad:
            print(f"BŁĄD środowiska testu: {blad}")
            return 1
        finally:
            if pulpit is not None:
                pulpit.zamknij()
    return 0


SPRAWDZENIA = {nazwa: functools.partial(z_menu, terminal) for nazwa, terminal in TERMINALE.items()}


def przygotuj(argumenty):
    """[--natywne] PREFIKS TERMINAL."""
    argumenty, natywne = bez_natywne(argumenty)
    if len(argumenty) != 2:
        raise IndexError
    return argumenty[1], (argumenty[0], natywne)


if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__, przygotuj)
