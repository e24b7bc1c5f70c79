#!/usr/bin/env python3
"""Rozmowa z kalendarzem odpowiedź po odpowiedzi, jak użytkownik.

Każdą odpowiedź wysyłamy dopiero wtedy, gdy pytanie już do nas dotarło, a
wszystko, co program napisał, porównujemy bajt po bajcie. Program, który trzyma
pytanie w buforze, zamiast je wypchnąć przed czekaniem, nie przejdzie tego testu:
obie strony czekałyby na siebie aż do limitu czasu.

Rozmowa "koniec_wejscia" kończy wejście w połowie wydarzenia (zamknięty potok
albo Ctrl-D na terminalu): program ma wtedy dopisać resztę i zakończyć się sam,
nie czekając na nic więcej, choć terminal wciąż jest otwarty.

Rozmowa "pol_linii" wysyła paczki urwane w połowie linii: następne pytanie musi
dojść, choć początek odpowiedzi na nie już czeka w buforze programu. Rozmowa
"znak" kończy się odpowiedzią "x" bez końca linii, a wejście zostaje otwarte:
zamykające pytanie bierze jeden znak, nie całą linię.

Tryb "terminal_niekanoniczny" to terminal bez trybu kanonicznego i bez echa, jak
u programów, które same obsługują klawiaturę: odczyt zwraca bajty od razu,
a nie całe linie. Tryb "terminal_vmin0" to taki terminal z VMIN=0 i VTIME=0:
odczyt, gdy nic nie wpisano, daje od razu 0 bajtów, co nie jest końcem wejścia
(taki terminal klawisza końca wejścia nie ma), więc program ma czekać.

Użycie: interaktywny.py [--natywne] PROGRAM potok|terminal|terminal_niekanoniczny|terminal_vmin0
                        [pelna|koniec_wejscia|pol_linii|znak [EMULATOR...]]
       interaktywny.py --lista
Z poleceniem emulatora (np. qemu-s390x-static) program działa pod nim. --lista
wypisuje rozmowy, które sprawdza ctest, jako TRYB.ROZMOWA, po jednej w linii.
Tryb terminal_vmin0 polega na tym, że program rozpoznaje terminal: pod
emulatorem, który nie obsługuje ioctl terminala biblioteki C programu, jest
pominięty (wynik 77) z powodem; --natywne jak w odpornosc.py.
"""

import functools
import os
import pty
import select
import subprocess
import sys
import termios

import teksty
from odpornosc import powod_bez_terminala
from wspolne import (bez_natywne, czekaj_na_koniec, nie, opis_roznicy, pomin, rejestr, wykryty_emulator,
                     zawieszenie, zostalo)


def _t(bajty):
    return bajty.decode()


TYTUL = _t(teksty.TYTUL + teksty.PYTANIE_NAZWA)
NAZWA = _t(teksty.PYTANIE_NAZWA)
DZIEN, MIESIAC, ROK, GODZINA, MINUTA = (_t(pole.pytanie) for pole in teksty.POLA)
DALEJ = "\n" + _t(teksty.DALEJ)
POKAZAC = _t(teksty.POKAZAC)
NAGLOWEK = _t(teksty.NAGLOWEK)
ZAMKNIECIE = _t(teksty.ZAMKNIECIE)
# Komunikat o odrzuconej odpowiedzi, pusta linia i to samo pytanie jeszcze raz.
ZA_DUZY_DZIEN = _t(teksty.DZIEN.poza_zakresem) + "\n" + DZIEN
ROK_NIE_LICZBA = _t(teksty.ROK.to_nie_liczba) + "\n" + ROK
KONIEC_WEJSCIA = None


def blok(nazwa, data, czas):
    return _t(teksty.blok(nazwa.encode(), data.encode(), czas.encode()))


# Kroki (to, co program ma napisać od poprzedniej odpowiedzi, następna odpowiedź)
# i to, co ma napisać po ostatniej, zanim sam się zakończy.
PELNA = [
    (TYTUL, "Spotkanie"),
    (DZIEN, str(teksty.DZIEN.najwiecej + 1)),
    (ZA_DUZY_DZIEN, "5"),
    (MIESIAC, "3"),
    (ROK, "dwa"),
    (ROK_NIE_LICZBA, "2025"),
    (GODZINA, "9"),
    (MINUTA, "7"),
    (DALEJ, "t"),
    (NAZWA, "Obiad"),
    (DZIEN, "6"),
    (MIESIAC, "3"),
    (ROK, "2025"),
    (GODZINA, "13"),
    (MINUTA, "0"),
    (DALEJ, "n"),
    (POKAZAC, "t"),
    (NAGLOWEK + blok("Spotkanie", "5.3.2025", "9:7") + blok("Obiad", "6.3.2025", "13:0")
     + ZAMKNIECIE, ""),
]
KONIEC = [
    (TYTUL, "Spotkanie"),
    (DZIEN, "5"),
    (MIESIAC, KONIEC_WEJSCIA),
]
# Paczka bajtów wysyłana tak, jak jest, bez dopisanego końca linii.
POL_LINII = [
    (TYTUL, b"Spotkanie\n5"),
    (DZIEN, b"\n3\n20"),
    (MIESIAC + ROK, b"25\n9\n7\nn"),
    (GODZINA + MINUTA + DALEJ, b"\nt\n"),
    (POKAZAC + NAGLOWEK + blok("Spotkanie", "5.3.2025", "9:7") + ZAMKNIECIE, ""),
]
# Ostatnia odpowiedź to jeden znak bez końca linii.
ZNAK = PELNA[:-1] + [(PELNA[-1][0], b"x")]
ROZMOWY = {
    "pelna": (PELNA, ""),
    "znak": (ZNAK, ""),
    "pol_linii": (POL_LINII, ""),
    "koniec_wejscia": (KONIEC, "\n" + POKAZAC + ZAMKNIECIE),
}


# Rozmowy sprawdzane przez ctest w każdym trybie. Paczki urwane w połowie linii
# i jeden znak bez końca linii: tam, gdzie odczyt zwraca bajty od razu.
SPRAWDZANE = {
    "potok": ["pelna", "koniec_wejscia", "pol_linii", "znak"],
    "terminal": ["pelna", "koniec_wejscia"],
    "terminal_niekanoniczny": ["pelna", "pol_linii", "znak"],
    "terminal_vmin0": ["pelna", "pol_linii", "znak"],
}


def czytaj_az(fd, oczekiwane, pisze_do):
    """Czyta z fd, aż nadejdą dokładnie oczekiwane bajty; inaczej kończy test."""
    otrzymane = b""
    while len(otrzymane) < len(oczekiwane):
        gotowe, _, _ = select.select([fd], [], [], zostalo())
        if not gotowe:
            zawieszenie(f"{pisze_do}: {oczekiwane!r}; otrzymano {otrzymane!r}")
        try:
            kawalek = os.read(fd, 65536)
        except OSError:  # terminal zamknięty po wyjściu programu
            kawalek = b""
        if not kawalek:
            break
        otrzymane += kawalek
    if otrzymane != oczekiwane:
        sys.exit(opis_roznicy(pisze_do, oczekiwane, otrzymane))


def na_terminalu(tekst):
    # Terminal zamienia koniec linii na CR LF.
    return tekst.replace("\n", "\r\n")


def jako_bajty(odpowiedz):
    return odpowiedz if isinstance(odpowiedz, bytes) else odpowiedz.encode() + b"\n"


def rozmawiaj(program, tryb, rozmowa):
    kroki, koncowka = ROZMOWY[rozmowa]
    if tryb == "potok":
        proces = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        czytaj_fd = proces.stdout.fileno()

        def wyslij(odpowiedz):
            if odpowiedz is KONIEC_WEJSCIA:
                proces.stdin.close()
                return
            proces.stdin.write(jako_bajty(odpowiedz))
            proces.stdin.flush()

        echo = ""
        przeksztalc = str
    else:
        glowny, podrzedny = pty.openpty()
        kanoniczny = tryb == "terminal"
        if not kanoniczny:
            atrybuty = termios.tcgetattr(podrzedny)
            atrybuty[3] &= ~(termios.ICANON | termios.ECHO)
            atrybuty[6][termios.VMIN] = 0 if tryb == "terminal_vmin0" else 1
            atrybuty[6][termios.VTIME] = 0
            termios.tcsetattr(podrzedny, termios.TCSANOW, atrybuty)
        proces = subprocess.Popen(program, stdin=podrzedny, stdout=podrzedny,
                                  stderr=subprocess.DEVNULL, close_fds=True)
        os.close(podrzedny)
        czytaj_fd = glowny

        def wyslij(odpowiedz):
            # Ctrl-D na początku linii: terminal zgłasza koniec wejścia, ale zostaje otwarty.
            os.write(glowny, b"\x04" if odpowiedz is KONIEC_WEJSCIA else jako_bajty(odpowiedz))

        # Terminal kanoniczny odsyła echo każdej wpisanej odpowiedzi.
        echo = "\n" if kanoniczny else ""
        przeksztalc = na_terminalu

    def echo_odpowiedzi(odpowiedz):
        return "" if odpowiedz is KONIEC_WEJSCIA or not echo else odpowiedz + echo

    poprzednia = KONIEC_WEJSCIA
    for krok, (pytanie, odpowiedz) in enumerate(kroki):
        oczekiwane = przeksztalc(echo_odpowiedzi(poprzednia) + pytanie)
        czytaj_az(czytaj_fd, oczekiwane.encode(), f"{tryb}, krok {krok}")
        wyslij(odpowiedz)
        poprzednia = odpowiedz
    if koncowka:
        oczekiwane = przeksztalc(echo_odpowiedzi(poprzednia) + koncowka)
        czytaj_az(czytaj_fd, oczekiwane.encode(), f"{tryb}, po ostatniej odpowiedzi")

    wynik = czekaj_na_koniec(proces, f"{tryb}: po ostatniej odpowiedzi")
    if wynik != 0:
        nie(f"{tryb}: wynik programu {wynik}, oczekiwano 0")


SPRAWDZENIA = {f"{tryb}.{rozmowa}": functools.partial(rozmawiaj, tryb=tryb, rozmowa=rozmowa)
               for tryb, rozmowy in SPRAWDZANE.items() for rozmowa in rozmowy}


def przygotuj(argumenty):
    """[--natywne] PROGRAM TRYB [ROZMOWA [EMULATOR...]]: pominięcie z powodem
    albo (TRYB.ROZMOWA, (polecenie,))."""
    argumenty, natywne = bez_natywne(argumenty)
    program, tryb, emulator_w_poleceniu = argumenty[0], argumenty[1], argumenty[3:]
    rozmowa = argumenty[2] if len(argumenty) > 2 else "pelna"
    polecenie = [*emulator_w_poleceniu, program]
    if tryb == "terminal_vmin0":
        emulator = wykryty_emulator(polecenie, program, natywne)
        powod = emulator and powod_bez_terminala(emulator, emulator_w_poleceniu)
        if powod:
            pomin(f"interaktywny.{tryb}.{rozmowa} {powod}")
    return f"{tryb}.{rozmowa}", (polecenie,)


if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__, przygotuj)
