#!/usr/bin/env python3
"""Kalendarz uruchomiony z menu pulpitu, tak jak przez użytkownika.

Prawdziwy serwer X (Xvfb) i prawdziwy terminal (xterm). Zainstalowany wpis menu
uruchamia `gio launch`, czyli ten sam kod GLib, którego używają menu: przy
Terminal=true GLib sam szuka terminalu w PATH i otwiera w nim program. Odpowiedzi
idą jako naciśnięcia klawiszy (xdotool przez XTEST) do okna, które ma fokus.

Ekran czytamy z samego xterm. Zasoby X (plik z XENVIRONMENT, który xterm czyta
przy starcie) przypisują klawiszowi F12 akcję print(colorAttrs): xterm wypisuje
wtedy widoczny ekran, komórka po komórce, z kolorem każdej, do polecenia drukarki,
tu dopisującego do pliku; każdy ekran kończy znak nowej strony. To są te same
komórki, które xterm rysuje w oknie, więc widzimy tekst i kolor tak, jak widzi je
użytkownik. F12 to też klawisz z xdotool, a xterm go przechwytuje: program go
nie dostaje.

Każda odpowiedź idzie dopiero wtedy, gdy ostatnia niepusta linia ekranu to
pytanie, a ENTER po niej dopiero wtedy, gdy widać ją na ekranie. Na końcu ekran ma pokazać żółty blok wydarzenia, a po zamykającym
ENTER okno ma zniknąć, a terminal i program się zakończyć. Wszystkie czekania to
czekania na warunek; LIMIT_S to tylko siatka bezpieczeństwa na zawieszenie.

Potem ten sam przebieg dla zepsutych kopii wpisu (zły Exec, bez Terminal=true,
Terminal=false): każdy ma się nie udać, zanim program zada pierwsze pytanie.
Gdy zepsuty wpis przejdzie, test jest czerwony: nie odróżniałby dobrego wpisu
od złego.

Procesy uruchomione przez gio launch dostają się nam (PR_SET_CHILD_SUBREAPER):
wiemy, kiedy terminal i program naprawdę się skończyły, i sprzątamy tylko je,
po numerach.

Użycie: pulpit.py PREFIKS   (PREFIKS z cmake --install ... --prefix PREFIKS)
"""

import ctypes
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LIMIT_S = 120

# Terminale, których GLib szuka w PATH przed xterm (Debian 12: GLib 2.74,
# Debian 13: GLib 2.84; xdg-terminal-exec i kgx zna tylko nowszy). Gdy któryś
# jest, GLib otworzy program w nim, nie w xterm.
PRZED_XTERM = ["xdg-terminal-exec", "kgx", "gnome-terminal", "mate-terminal",
               "xfce4-terminal", "tilix", "konsole", "nxterm", "color-xterm",
               "rxvt", "dtterm"]
# GLib Debiana 13 próbuje jeszcze x-terminal-emulator, zaraz po konsole. Tę
# alternatywę rejestruje też pakiet xterm, z nakładkami lxterm i uxterm, które
# uruchamiają xterm z klasą UXTerm; nazwa okna to wtedy nadal "xterm".
PROGRAMY_XTERM = {"xterm", "lxterm", "uxterm", "koi8rxterm"}

# (pytanie, które ma być ostatnią niepustą linią ekranu, odpowiedź z klawiatury)
ROZMOWA = [
    ("Nazwa wydarzenia:", "Spotkanie"),
    ("Dzień:", "32"),
    ("Dzień:", "5"),
    ("Miesiąc:", "3"),
    ("Rok:", "2025"),
    ("Godzina:", "9"),
    ("Minuta:", "7"),
    ("Czy wprowadzić następne wydarzenie? (t/n):", "n"),
    ("Czy chcesz wyświetlić zawartość kalendarza? (t/n):", "t"),
]
TYTUL = ["", "===== KALENDARZ: WYDARZENIA =====", "", "WPROWADZANIE DANYCH...",
         "Nazwa wydarzenia:"]
NAGLOWEK = "Wprowadzone wydarzenia:"
BLOK = ["Spotkanie", "5.3.2025", "9:7"]
ZAMKNIECIE = "Naciśnij ENTER, aby zakończyć..."
CZERWONY, ZOLTY, TURKUSOWY = {1}, {3}, {6}
# Pogrubioną czerń xterm rysuje jako jasną czerń (szary, kolor 8).
CZARNY = {0, 8}
# Komunikat o błędzie po odpowiedzi 32 jest wtedy jeszcze na ekranie.
BLAD = "Dzień nie może być większy niż 31!"

# Zepsute kopie wpisu: (nazwa, zamieniany tekst, nowy tekst). Programu, którego
# nie ma w PATH, GLib w ogóle nie uruchamia; inny program w xterm kończy się od razu.
ZEPSUTE = [
    ("zły Exec", "\nExec=kalendarz\n", "\nExec=kalendarz-nie-ma\n"),
    ("Exec innego programu", "\nExec=kalendarz\n", "\nExec=true\n"),
    ("bez Terminal=true", "\nTerminal=true\n", "\n"),
    ("Terminal=false", "\nTerminal=true\n", "\nTerminal=false\n"),
]

PR_SET_CHILD_SUBREAPER = 36


class Niepowodzenie(Exception):
    """Wpis nie zachował się jak trzeba: to wykrywa test."""


class BladSrodowiska(Exception):
    """Zawiodło samo środowisko testu (Xvfb, xdotool), nie wpis."""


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
        raise Niepowodzenie(f"„{tekst_linii(linia)}” ma kolory {kolory}, nie jeden z {dozwolone}")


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


def czy_czeka_na_wejscie(pid):
    """Proces stoi w wywołaniu systemowym na deskryptorze 0: przy programie,
    który tylko czyta i pisze, to czekanie na klawisz (poll i write mają inny
    pierwszy argument). Bez numeru wywołania, więc na każdej architekturze."""
    try:
        with open(f"/proc/{pid}/syscall", encoding="ascii") as plik:
            pola = plik.read().split()
    except OSError:
        return False
    return len(pola) > 1 and pola[0].isdigit() and int(pola[1], 16) == 0


class Pulpit:
    """Xvfb i wszystko, co na nim uruchomiono."""

    def __init__(self, katalog, prefiks):
        self.katalog = katalog
        self.prefiks = prefiks
        self.zakonczone = {}
        odczyt, zapis = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(zapis), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[zapis], stdin=subprocess.DEVNULL,
            stdout=open(os.path.join(katalog, "xvfb.log"), "wb"), stderr=subprocess.STDOUT)
        os.close(zapis)
        # Xvfb pisze numer ekranu, gdy już przyjmuje klientów; EOF to jego koniec.
        with os.fdopen(odczyt) as plik:
            numer = plik.readline().strip()
        if not numer.isdigit():
            raise BladSrodowiska("Xvfb nie wystartował:\n" + self.log("xvfb.log"))
        self.ekran_x = ":" + numer
        self.env = dict(os.environ)
        self.env.update(
            DISPLAY=self.ekran_x,
            # Jak u użytkownika z ~/.local/bin w PATH: Exec=kalendarz to ten program.
            PATH=os.path.join(prefiks, "bin") + os.pathsep + os.environ.get("PATH", os.defpath),
            LC_ALL="C.UTF-8",
            # Bez magistrali sesji, jak w czystym korzeniu: GLib nie uruchamia jej sam.
            DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(katalog, "brak-magistrali"))
        self.env.pop("XAUTHORITY", None)

    def log(self, nazwa):
        with open(os.path.join(self.katalog, nazwa), errors="replace") as plik:
            return plik.read()

    def xdotool(self, *argumenty, sprawdz=True):
        wynik = subprocess.run(["xdotool", *argumenty], env=self.env, stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, timeout=LIMIT_S)
        if sprawdz and wynik.returncode != 0:
            raise BladSrodowiska(f"xdotool {' '.join(argumenty)}: {wynik.returncode} {wynik.stderr}")
        return wynik

    def okna_xterm(self):
        wynik = self.xdotool("search", "--onlyvisible", "--classname", "^xterm$", sprawdz=False)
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
        """Żyjące procesy z wpisu: nasze dzieci oprócz Xvfb."""
        self.zbierz()
        return [pid for pid in dzieci(os.getpid()) if pid != self.xvfb.pid]

    def czekaj(self, warunek, opis, zywy=None):
        """Czeka na warunek; Niepowodzenie, gdy proces zywy skończy się wcześniej."""
        koniec = time.monotonic() + LIMIT_S
        while True:
            if self.xvfb.poll() is not None or self.xvfb.pid in self.zakonczone:
                raise BladSrodowiska("Xvfb się zakończył:\n" + self.log("xvfb.log"))
            wynik = warunek()
            if wynik:
                return wynik
            if zywy is not None and zywy not in self.uruchomione():
                raise Niepowodzenie(f"xterm się zakończył, zanim: {opis}")
            if time.monotonic() > koniec:
                raise Niepowodzenie(f"po {LIMIT_S} s nadal nie: {opis}")
            time.sleep(0.05)

    def sprzataj(self):
        """Kończy po numerach to, co zostało z poprzedniego przebiegu."""
        for pid in self.uruchomione():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.czekaj(lambda: not self.uruchomione(), "sprzątnięte procesy z wpisu")

    def program_w_oknie(self, xterm):
        """Proces programu z instalacji, którego rodzicem jest xterm okna, albo None."""
        program = os.path.join(self.prefiks, "bin", "kalendarz")
        for pid in dzieci(xterm):
            if os.path.realpath(f"/proc/{pid}/exe") == program:
                return pid
        return None

    def zamknij(self):
        self.sprzataj()
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=LIMIT_S)
        except ChildProcessError:
            pass

    def przebieg(self, wpis, numer):
        """Uruchamia wpis z menu i rozmawia z programem w oknie terminalu."""
        self.bylo_pytanie = False
        zrzuty = os.path.join(self.katalog, f"ekrany.{numer}")
        zasoby = os.path.join(self.katalog, f"zasoby.{numer}")
        with open(zasoby, "w") as plik:
            # Bez klasy na początku: uxterm zmienia klasę na UXTerm.
            plik.write(f"*printerCommand: cat >> {shlex.quote(zrzuty)}\n"
                       "*printerFormFeed: true\n"
                       "*VT100.translations: #override <Key>F12: print(colorAttrs)\n")
        env = dict(self.env, XENVIRONMENT=zasoby)
        log = f"gio.{numer}.log"
        with open(os.path.join(self.katalog, log), "wb") as wyjscie:
            wynik = subprocess.run(["gio", "launch", wpis], env=env, stdin=subprocess.DEVNULL,
                                   stdout=wyjscie, stderr=subprocess.STDOUT, timeout=LIMIT_S)
        if wynik.returncode != 0:
            raise Niepowodzenie(f"gio launch: wynik {wynik.returncode}:\n{self.log(log)}")

        # gio launch już się skończył, więc to, co uruchomił, jest naszym dzieckiem
        # albo już się skończyło.
        def okno_albo_koniec():
            okna = self.okna_xterm()
            if okna:
                return okna[0]
            if not self.uruchomione():
                raise Niepowodzenie("żaden uruchomiony proces już nie działa, a okna xterm nie ma;"
                                    f" wyjście gio launch i programu:\n{self.log(log)}")
            return None
        okno = self.czekaj(okno_albo_koniec, "okno xterm")
        try:
            xterm = int(self.xdotool("getwindowpid", okno).stdout)
            with open(f"/proc/{xterm}/cmdline", "rb") as plik:
                polecenie = plik.read().split(b"\0")[:-1]
            program = os.path.realpath(f"/proc/{xterm}/exe")
        except (BladSrodowiska, ValueError, OSError):
            # Terminal z programem, który kończy się od razu, znika w tej chwili.
            if self.okna_xterm():
                raise
            raise Niepowodzenie("okno xterm zniknęło zaraz po pojawieniu się") from None
        print(f"  okno {okno}: {' '.join(a.decode(errors='replace') for a in polecenie)}")
        if xterm not in self.uruchomione():
            raise Niepowodzenie(f"okno xterm nie pochodzi z gio launch (proces {xterm})")
        if os.path.basename(program) != "xterm":
            raise Niepowodzenie(f"okno „xterm” ma proces {program}, nie xterm")

        # Bez menedżera okien fokus dajemy sami; klawisze z XTEST idą do okna
        # z fokusem. Czekamy, aż serwer X go pokaże.
        def fokus():
            if self.xdotool("getwindowfocus", sprawdz=False).stdout.split() == [okno]:
                return True
            self.xdotool("windowfocus", okno, sprawdz=False)
            return False
        self.czekaj(fokus, "fokus na oknie xterm", xterm)

        def ekran():
            przed = self.liczba_ekranow(zrzuty)
            self.xdotool("key", "F12")
            self.czekaj(lambda: self.liczba_ekranow(zrzuty) > przed, "ekran z xterm", xterm)
            with open(zrzuty, encoding="utf-8", errors="replace") as plik:
                return rozbierz_ekran(plik.read().split("\f")[-2])

        def czekaj_na_linie(tekst):
            ostatni = []

            def jest():
                ostatni[:] = ekran()
                return ostatnia_niepusta(ostatni) == tekst
            try:
                self.czekaj(jest, f"ostatnia linia „{tekst}”", xterm)
            except Niepowodzenie as blad:
                raise Niepowodzenie(f"{blad}; ostatni ekran:\n{pokaz(ostatni)}") from None
            return ostatni

        # Pierwszy ekran: pusta linia, turkusowy tytuł, pusta linia, nagłówek
        # i pierwsze pytanie, od góry okna.
        linie = czekaj_na_linie(ROZMOWA[0][0])
        self.bylo_pytanie = True
        if [tekst_linii(linia) for linia in linie[:len(TYTUL)]] != TYTUL:
            raise Niepowodzenie(f"pierwszy ekran to nie tytuł i pierwsze pytanie:\n{pokaz(linie)}")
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
            raise Niepowodzenie(f"na ekranie nie ma „{NAGLOWEK}”:\n{pokaz(linie)}")
        poczatek = teksty.index(NAGLOWEK)
        for i in range(poczatek, len(teksty) - len(BLOK) + 1):
            if teksty[i:i + len(BLOK)] == BLOK:
                break
        else:
            raise Niepowodzenie(f"na ekranie nie ma bloku {BLOK}:\n{pokaz(linie)}")
        kolorowe = [(linia, ZOLTY) for linia in linie[i:i + len(BLOK)]]
        kolorowe += [(linia, CZERWONY) for linia in linie if tekst_linii(linia) == BLAD]
        if len(kolorowe) != len(BLOK) + 1:
            raise Niepowodzenie(f"na ekranie nie ma „{BLAD}”:\n{pokaz(linie)}")
        # Nagłówek listy i zamykające pytanie: pogrubiona czerń.
        kolorowe += [(linie[poczatek], CZARNY), (linie[teksty.index(ZAMKNIECIE)], CZARNY)]
        for linia, kolor in kolorowe:
            sprawdz_kolor(linia, kolor)
        print(f"  ekran przed zamknięciem:\n{pokaz(linie)}")

        # Okno ma zniknąć przez ENTER, a nie samo: program z wpisu wciąż
        # działa i czeka na klawisz.
        program = self.czekaj(lambda: self.program_w_oknie(xterm), "program z wpisu w oknie xterm",
                              xterm)
        self.czekaj(lambda: czy_czeka_na_wejscie(program), "program czeka na zamykający ENTER",
                    xterm)
        self.xdotool("key", "Return")
        self.czekaj(lambda: not self.okna_xterm() and not self.uruchomione(),
                    "okno zamknięte, xterm i program zakończone po ENTER")

    @staticmethod
    def liczba_ekranow(zrzuty):
        try:
            with open(zrzuty, "rb") as plik:
                return plik.read().count(b"\f")
        except FileNotFoundError:
            return 0


def main():
    if len(sys.argv) != 2:
        print(__doc__.rsplit("Użycie: ", 1)[1], file=sys.stderr)
        return 2
    prefiks = os.path.abspath(sys.argv[1])
    wpis = os.path.join(prefiks, "share", "applications", "kalendarz.desktop")
    sciezka = os.path.join(prefiks, "bin") + os.pathsep + os.environ.get("PATH", os.defpath)
    program = shutil.which("kalendarz", path=sciezka)
    if program != os.path.join(prefiks, "bin", "kalendarz"):
        print(f"Exec=kalendarz nie wskazuje na {prefiks}/bin/kalendarz, tylko na {program}")
        return 1
    inne = [t for t in PRZED_XTERM if shutil.which(t, path=sciezka)]
    alternatywa = shutil.which("x-terminal-emulator", path=sciezka)
    if alternatywa and os.path.basename(os.path.realpath(alternatywa)) not in PROGRAMY_XTERM:
        inne.append(f"x-terminal-emulator → {os.path.realpath(alternatywa)}")
    if inne or not shutil.which("xterm", path=sciezka):
        print(f"GLib nie wybierze xterm: przed nim znajdzie {inne}" if inne else "brak xterm")
        return 1
    with open(wpis, encoding="utf-8") as plik:
        tresc = plik.read()

    # Procesy osierocone przez gio launch trafiają do nas, nie do init.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("prctl(PR_SET_CHILD_SUBREAPER):", os.strerror(ctypes.get_errno()))
        return 1

    # Przerwane CI albo limit czasu kończą test sygnałem: sprzątanie w finally
    # ma i wtedy zakończyć Xvfb, terminal i program oraz usunąć katalog.
    for sygnal in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sygnal, lambda numer, _: sys.exit(128 + numer))

    with tempfile.TemporaryDirectory() as katalog:
        pulpit = Pulpit(katalog, prefiks)
        try:
            print(f"wpis {wpis}, ekran {pulpit.ekran_x}")
            try:
                pulpit.przebieg(wpis, 0)
            except Niepowodzenie as blad:
                print(f"BŁĄD: wpis z menu: {blad}")
                return 1
            print("wpis z menu: pytania, żółta lista i zamknięte okno po ENTER")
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
                except Niepowodzenie as blad:
                    if pulpit.bylo_pytanie:
                        print(f"BŁĄD: zepsuty wpis ({nazwa}) zawiódł dopiero po pytaniu: {blad}")
                        return 1
                    print(f"zepsuty wpis ({nazwa}) nie przechodzi, jak trzeba: {blad}")
                    continue
                print(f"BŁĄD: zepsuty wpis ({nazwa}) przeszedł: test go nie odróżnia")
                return 1
        finally:
            pulpit.zamknij()
    return 0


if __name__ == "__main__":
    sys.exit(main())
