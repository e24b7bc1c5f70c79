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

import os
import pty
import select
import subprocess
import sys
import termios
import time

import teksty
from odpornosc import POMINIETY, bez_natywne, powod_bez_terminala, wykryty_emulator

LIMIT_S = 10

CZERWONY = "\033[1;31;40m"
RESET = "\033[0m"

TYTUL = teksty.TYTUL.decode() + "Nazwa wydarzenia: "
ZAMKNIECIE = teksty.ZAMKNIECIE.decode()
KONIEC_WEJSCIA = None

# Kroki (to, co program ma napisać od poprzedniej odpowiedzi, następna odpowiedź)
# i to, co ma napisać po ostatniej, zanim sam się zakończy.
PELNA = [
    (TYTUL, "Spotkanie"),
    ("Dzień: ", "32"),
    (CZERWONY + "Dzień nie może być większy niż 31!" + RESET + "\n\nDzień: ", "5"),
    ("Miesiąc: ", "3"),
    ("Rok: ", "dwa"),
    (CZERWONY + "To nie jest liczba naturalna z zakresu 2024-2150! Spróbuj jeszcze raz..."
     + RESET + "\n\nRok: ", "2025"),
    ("Godzina: ", "9"),
    ("Minuta: ", "7"),
    ("\nCzy wprowadzić następne wydarzenie? (t/n): ", "t"),
    ("Nazwa wydarzenia: ", "Obiad"),
    ("Dzień: ", "6"),
    ("Miesiąc: ", "3"),
    ("Rok: ", "2025"),
    ("Godzina: ", "13"),
    ("Minuta: ", "0"),
    ("\nCzy wprowadzić następne wydarzenie? (t/n): ", "n"),
    ("\nCzy chcesz wyświetlić zawartość kalendarza? (t/n): ", "t"),
    ("\n\033[1;30;40mWprowadzone wydarzenia:\033[0m"
     "\n\033[1;33;40m\nSpotkanie\n5.3.2025\n9:7\033[0m\n"
     "\n\033[1;33;40m\nObiad\n6.3.2025\n13:0\033[0m\n"
     + ZAMKNIECIE, ""),
]
KONIEC = [
    (TYTUL, "Spotkanie"),
    ("Dzień: ", "5"),
    ("Miesiąc: ", KONIEC_WEJSCIA),
]
# Paczka bajtów wysyłana tak, jak jest, bez dopisanego końca linii.
POL_LINII = [
    (TYTUL, b"Spotkanie\n5"),
    ("Dzień: ", b"\n3\n20"),
    ("Miesiąc: Rok: ", b"25\n9\n7\nn"),
    ("Godzina: Minuta: \nCzy wprowadzić następne wydarzenie? (t/n): ", b"\nt\n"),
    ("\nCzy chcesz wyświetlić zawartość kalendarza? (t/n): "
     "\n\033[1;30;40mWprowadzone wydarzenia:\033[0m"
     "\n\033[1;33;40m\nSpotkanie\n5.3.2025\n9:7\033[0m\n" + ZAMKNIECIE, ""),
]
# Ostatnia odpowiedź to jeden znak bez końca linii.
ZNAK = PELNA[:-1] + [(PELNA[-1][0], b"x")]
ROZMOWY = {
    "pelna": (PELNA, ""),
    "znak": (ZNAK, ""),
    "pol_linii": (POL_LINII, ""),
    "koniec_wejscia": (KONIEC,
                       "\n\nCzy chcesz wyświetlić zawartość kalendarza? (t/n): " + ZAMKNIECIE),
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
    termin = time.monotonic() + LIMIT_S
    while len(otrzymane) < len(oczekiwane):
        zostalo = termin - time.monotonic()
        gotowe, _, _ = select.select([fd], [], [], max(zostalo, 0))
        if not gotowe:
            break
        try:
            kawalek = os.read(fd, 65536)
        except OSError:  # terminal zamknięty po wyjściu programu
            kawalek = b""
        if not kawalek:
            break
        otrzymane += kawalek
    if otrzymane != oczekiwane:
        sys.exit(f"{pisze_do}: oczekiwano {oczekiwane!r},\n otrzymano {otrzymane!r}")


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

    try:
        wynik = proces.wait(timeout=LIMIT_S)
    except subprocess.TimeoutExpired:
        proces.kill()
        sys.exit(f"{tryb}: program nie zakończył się sam po ostatniej odpowiedzi")
    if wynik != 0:
        sys.exit(f"{tryb}: wynik programu {wynik}, oczekiwano 0")


if __name__ == "__main__":
    if sys.argv[1:] == ["--lista"]:
        print("\n".join(f"{tryb}.{rozmowa}" for tryb, rozmowy in SPRAWDZANE.items() for rozmowa in rozmowy))
        sys.exit(0)
    argumenty, natywne = bez_natywne(sys.argv[1:])
    program, tryb, emulator_w_poleceniu = argumenty[0], argumenty[1], argumenty[3:]
    rozmowa = argumenty[2] if len(argumenty) > 2 else "pelna"
    polecenie = [*emulator_w_poleceniu, program]
    if tryb == "terminal_vmin0":
        emulator = wykryty_emulator(polecenie, program, natywne)
        powod = emulator and powod_bez_terminala(emulator, emulator_w_poleceniu)
        if powod:
            print(f"interaktywny.{tryb}.{rozmowa} {powod}")
            sys.exit(POMINIETY)
    rozmawiaj(polecenie, tryb, rozmowa)
