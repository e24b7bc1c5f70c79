#!/usr/bin/env python3
"""Program na nietypowym wejściu i wyjściu: zawsze kończy się porządnie.

Użycie: odpornosc.py PROGRAM KATALOG_PRZEBIEGÓW NAZWA_SPRAWDZENIA
"""

import os
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import time

from teksty import DALEJ, NAGLOWEK, POKAZAC, PYTANIA, TYTUL, ZAMKNIECIE, blok, wiele_wydarzen

LIMIT_S = 60


def uruchom(program, wejscie):
    wynik = subprocess.run([program], input=wejscie, capture_output=True, timeout=LIMIT_S)
    return wynik.returncode, wynik.stdout


def oczekuj(nazwa, otrzymane, oczekiwane):
    if otrzymane != oczekiwane:
        def pokaz(wartosc):
            if not isinstance(wartosc, bytes):
                return repr(wartosc)
            return repr(wartosc[:300]) + ("..." if len(wartosc) > 300 else "") + f" ({len(wartosc)} B)"
        sys.exit(f"{nazwa}: oczekiwano {pokaz(oczekiwane)},\n otrzymano {pokaz(otrzymane)}")


def czekaj_na_koniec(proces, opis):
    """Program nie może czekać na dalsze wejście: potok wejścia zostaje otwarty."""
    try:
        return proces.wait(timeout=LIMIT_S)
    except subprocess.TimeoutExpired:
        proces.kill()
        sys.exit(f"{opis}: program czyta dalej, zamiast się zakończyć")


def blad_odczytu(przyczyna):
    return f"kalendarz: błąd odczytu: {przyczyna}\n".encode()


def blad_zapisu(przyczyna):
    return f"kalendarz: błąd zapisu: {przyczyna}\n".encode()


def plik_wejscia(wejscie):
    """Plik tymczasowy z wejściem, gotowy do czytania od początku."""
    plik = tempfile.TemporaryFile()
    plik.write(wejscie)
    plik.seek(0)
    return plik


def wyslij_ile_przyjmie(proces, wejscie):
    """Pisze wejście, dopóki program je czyta; po jego zakończeniu potok jest zamknięty."""
    try:
        proces.stdin.write(wejscie)
        proces.stdin.flush()
    except BrokenPipeError:
        pass


def zamknij_wejscie(proces):
    try:
        proces.stdin.close()
    except BrokenPipeError:
        pass


def pelne_wyjscie_dev_full(program, przebiegi):
    # Nic nie da się zapisać: wynik 1, przyczyna na stderr, żadnego czekania na wejście.
    # Program może skończyć przed przeczytaniem wejścia, więc zamknięty potok to nie błąd.
    with open(os.path.join(przebiegi, "przyklad.in"), "rb") as f:
        wejscie = f.read()
    with open("/dev/full", "wb") as pelne:
        proces = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=pelne,
                                  stderr=subprocess.PIPE)
        wyslij_ile_przyjmie(proces, wejscie)
        wynik = czekaj_na_koniec(proces, "/dev/full")
    oczekuj("wynik", wynik, 1)
    oczekuj("stderr", proces.stderr.read(),
            blad_zapisu("No space left on device"))
    zamknij_wejscie(proces)


def pelne_wyjscie_wejscie_z_pliku(program, przebiegi):
    # To samo z wejściem z pliku: bez potoku nie ma wyścigu z zakończeniem programu.
    with open(os.path.join(przebiegi, "przyklad.in"), "rb") as wejscie, \
            open("/dev/full", "wb") as pelne:
        proces = subprocess.run([program], stdin=wejscie, stdout=pelne,
                                stderr=subprocess.PIPE, timeout=LIMIT_S)
    oczekuj("wynik", proces.returncode, 1)
    oczekuj("stderr", proces.stderr,
            blad_zapisu("No space left on device"))


def zapis_przerwany_w_polowie(program, przebiegi):
    # Pierwsze bloki wyjścia przechodzą, potem zapis zawodzi (limit wielkości pliku).
    # Błąd zgłoszony musi być tym właśnie błędem, nie czymś, co zdarzyło się później.
    limit = 20000
    wejscie = b"".join(b"Wydarzenie %d\n1\n1\n2025\n1\n1\nt\n" % i for i in range(2000))

    def ogranicz():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    with tempfile.TemporaryFile() as plik:
        proces = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=plik,
                                  stderr=subprocess.PIPE, preexec_fn=ogranicz)
        # Po błędzie zapisu program przestaje czytać: reszta wejścia może nie wejść.
        wyslij_ile_przyjmie(proces, wejscie)
        wynik = czekaj_na_koniec(proces, "limit wielkości pliku")
        plik.seek(0)
        zapisane = plik.read()
    oczekuj("wynik", wynik, 1)
    oczekuj("stderr", proces.stderr.read(), blad_zapisu("File too large"))
    oczekuj("długość zapisanego", len(zapisane), limit)
    oczekuj("początek wyjścia", zapisane[:len(TYTUL)], TYTUL)
    zamknij_wejscie(proces)


def jak_pusty_przebieg(polecenie, stdin, bledy=b""):
    """Wejście, z którego nic nie da się przeczytać, kończy przebieg jak puste;
    nieudany odczyt to jednak nie koniec wejścia: wynik 1 i przyczyna na stderr."""
    proces = subprocess.run(polecenie, stdin=stdin, capture_output=True, timeout=LIMIT_S)
    oczekuj("stdout", proces.stdout, TYTUL + b"Nazwa wydarzenia: \n" + POKAZAC + ZAMKNIECIE)
    oczekuj("stderr", proces.stderr, bledy)
    oczekuj("wynik", proces.returncode, 1 if bledy else 0)


def wejscie_zamkniete(program, _):
    jak_pusty_przebieg(["/bin/sh", "-c", 'exec "$0" <&-', program], None,
                       blad_odczytu("Bad file descriptor"))


def wejscie_katalog(program, _):
    katalog = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
    try:
        jak_pusty_przebieg([program], katalog, blad_odczytu("Is a directory"))
    finally:
        os.close(katalog)


def wejscie_terminal_bez_drugiej_strony(program, _):
    # Strona główna pseudoterminalu bez otwartej podrzędnej: odczyt daje EIO,
    # jak terminal, który się rozłączył.
    glowny, podrzedny = pty.openpty()
    os.close(podrzedny)
    try:
        jak_pusty_przebieg([program], glowny, blad_odczytu("Input/output error"))
    finally:
        os.close(glowny)


def wejscie_dev_null(program, _):
    jak_pusty_przebieg([program], subprocess.DEVNULL)


def dluga_nazwa(program, _):
    # 50 MB nazwy wraca na liście bajt po bajcie.
    nazwa = bytes(range(256)).replace(b"\n", b"") * (50 * 1024 * 1024 // 255)
    wynik, wyjscie = uruchom(program, nazwa + b"\n5\n3\n2025\n9\n7\nn\nt\n\n")
    oczekuj("wynik", wynik, 0)
    oczekuj("stdout", wyjscie, TYTUL + PYTANIA + DALEJ + POKAZAC + NAGLOWEK
            + blok(nazwa, b"5.3.2025", b"9:7") + ZAMKNIECIE)


def dlugie_cyfry(program, _):
    # 10 MB cyfr to liczba daleko poza zakresem, nie błąd programu.
    cyfry = b"1" * (10 * 1024 * 1024)
    wynik, wyjscie = uruchom(program, b"A\n" + cyfry + b"\n5\n3\n2025\n9\n7\nn\nt\n\n")
    oczekuj("wynik", wynik, 0)
    poza = "\033[1;31;40mDzień nie może być większy niż 31!\033[0m\n\n".encode()
    oczekuj("stdout", wyjscie, TYTUL + "Nazwa wydarzenia: Dzień: ".encode() + poza
            + "Dzień: Miesiąc: Rok: Godzina: Minuta: \n".encode() + DALEJ + POKAZAC + NAGLOWEK + blok(b"A", b"5.3.2025", b"9:7") + ZAMKNIECIE)


def czytaj_az_do(fd, koncowka, opis):
    """Czyta z potoku, aż to, co przyszło, kończy się podanym tekstem."""
    otrzymane = b""
    while not otrzymane.endswith(koncowka):
        gotowe, _, _ = select.select([fd], [], [], LIMIT_S)
        kawalek = os.read(fd, 65536) if gotowe else b""
        if not kawalek:
            sys.exit(f"{opis}: nie doszło {koncowka!r}; otrzymano {otrzymane[-300:]!r}")
        otrzymane += kawalek
    return otrzymane


def wejscie_nieblokujace(program, _):
    # O_NONBLOCK odziedziczony na wejściu: EAGAIN to nie koniec wejścia.
    # Każda paczka odpowiedzi idzie dopiero wtedy, gdy program już na nią czeka.
    czytaj, pisz = os.pipe()
    os.set_blocking(czytaj, False)
    proces = subprocess.Popen([program], stdin=czytaj, stdout=subprocess.PIPE)
    os.close(czytaj)
    wyjscie = proces.stdout.fileno()
    otrzymane = czytaj_az_do(wyjscie, b"Nazwa wydarzenia: ", "pierwsze pytanie")
    os.write(pisz, b"Spotkanie\n5\n3\n2025\n9\n7\n")
    otrzymane += czytaj_az_do(wyjscie, DALEJ, "pytanie o następne")
    os.write(pisz, b"n\nt\n\n")
    os.close(pisz)
    otrzymane += proces.stdout.read()
    oczekuj("wynik", czekaj_na_koniec(proces, "wejście z O_NONBLOCK"), 0)
    oczekuj("stdout", otrzymane, TYTUL + PYTANIA + DALEJ + POKAZAC + NAGLOWEK
            + blok(b"Spotkanie", b"5.3.2025", b"9:7") + ZAMKNIECIE)


def wyjscie_nieblokujace(program, _):
    # O_NONBLOCK na wyjściu i czytelnik wolniejszy od programu: potok się
    # zapełnia, a mimo to każdy bajt ma dojść.
    wejscie, oczekiwane = wiele_wydarzen(3000)
    czytaj, pisz = os.pipe()
    os.set_blocking(pisz, False)
    with plik_wejscia(wejscie) as plik:
        proces = subprocess.Popen([program], stdin=plik, stdout=pisz)
    os.close(pisz)
    otrzymane = []
    time.sleep(0.2)  # niech program zdąży zapełnić potok
    while kawalek := os.read(czytaj, 4096):
        otrzymane.append(kawalek)
        time.sleep(0.001)
    os.close(czytaj)
    oczekuj("wynik", czekaj_na_koniec(proces, "wyjście z O_NONBLOCK"), 0)
    oczekuj("stdout", b"".join(otrzymane), oczekiwane)


def wyjscie_terminal_bez_drugiej_strony(program, _):
    # Wyjście na stronę główną pseudoterminalu z O_NONBLOCK, bez strony
    # podrzędnej: zapis daje EAGAIN, poll rozłączenie. To błąd zapisu, nie
    # powód, by kręcić się w kółko.
    glowny, podrzedny = pty.openpty()
    os.close(podrzedny)
    os.set_blocking(glowny, False)
    wejscie, _ = wiele_wydarzen(3000)
    try:
        with plik_wejscia(wejscie) as plik:
            proces = subprocess.Popen([program], stdin=plik, stdout=glowny,
                                      stderr=subprocess.PIPE)
        oczekuj("wynik", czekaj_na_koniec(proces, "terminal bez drugiej strony"), 1)
        oczekuj("stderr", proces.stderr.read(),
                blad_zapisu("Input/output error"))
    finally:
        os.close(glowny)


def terminal_rozlaczony(program, _):
    # Terminal, który jest i wejściem, i wyjściem, rozłącza się, gdy program
    # czeka na nazwę: zapis zamykającego pytania zawodzi. Odczyt, który już
    # czekał, dostaje EIO i ten błąd idzie pierwszy; odczyt zaczęty dopiero po
    # rozłączeniu jądro kończy jak koniec wejścia. Z zewnątrz nie widać, który
    # z tych dwóch przypadków zaszedł, więc oba są dobre.
    glowny, podrzedny = pty.openpty()
    proces = subprocess.Popen([program], stdin=podrzedny, stdout=podrzedny,
                              stderr=subprocess.PIPE)
    os.close(podrzedny)
    czytaj_az_do(glowny, b"Nazwa wydarzenia: ", "rozłączony terminal")
    os.close(glowny)
    oczekuj("wynik", czekaj_na_koniec(proces, "rozłączony terminal"), 1)
    bledy = proces.stderr.read()
    zapis = blad_zapisu("Input/output error")
    if bledy != zapis:
        oczekuj("stderr", bledy, blad_odczytu("Input/output error") + zapis)


# Limit przestrzeni adresowej dziecka i nazwa tak dobrane, że linia mieści się
# w pamięci raz (z zapasem na wzrost tekstu), ale jej kopia na liście już nie.
LIMIT_PAMIECI = 216 * 2**20
NAZWA_NA_RAZ = 15 * 2**23


def brak_pamieci(program, wejscie, oczekiwane):
    def ogranicz():
        resource.setrlimit(resource.RLIMIT_AS, (LIMIT_PAMIECI, LIMIT_PAMIECI))

    with plik_wejscia(wejscie) as plik:
        proces = subprocess.run([program], stdin=plik, capture_output=True,
                                preexec_fn=ogranicz, timeout=LIMIT_S)
    oczekuj("stderr", proces.stderr, "kalendarz: brak pamięci\n".encode())
    oczekuj("wynik", proces.returncode, 1)
    oczekuj("stdout", proces.stdout, oczekiwane)


def brak_pamieci_na_linie(program, _):
    # Druga nazwa nie mieści się w pamięci: to, co napisane, dochodzi, a
    # przebieg nie udaje końca wejścia.
    brak_pamieci(program, b"A\n5\n3\n2025\n9\n7\nt\n" + b"x" * (2 * NAZWA_NA_RAZ) + b"\n",
                 TYTUL + PYTANIA + DALEJ + b"Nazwa wydarzenia: ")


def brak_pamieci_na_liste(program, _):
    # Nazwę da się przeczytać, ale już nie zapisać jej kopii na liście.
    brak_pamieci(program, b"x" * NAZWA_NA_RAZ + b"\n5\n3\n2025\n9\n7\nn\nt\n\n",
                 TYTUL + PYTANIA)


def liczba_zapisow(program, _):
    # 1000 wydarzeń z pliku to około 150 kB wyjścia: kilka dużych bloków,
    # a nie jeden zapis na linię. Licznik jądra, nie pomiar czasu.
    wejscie, oczekiwane = wiele_wydarzen(1000)
    with plik_wejscia(wejscie) as plik, tempfile.TemporaryFile() as wyjscie:
        proces = subprocess.Popen([program], stdin=plik, stdout=wyjscie)
        os.waitid(os.P_PID, proces.pid, os.WEXITED | os.WNOWAIT)
        with open(f"/proc/{proces.pid}/io", encoding="ascii") as io:
            zapisy = int(re.search(r"^syscw: (\d+)$", io.read(), re.M).group(1))
        oczekuj("wynik", proces.wait(), 0)
        wyjscie.seek(0)
        oczekuj("stdout", wyjscie.read(), oczekiwane)
    if zapisy > 30:
        sys.exit(f"1000 wydarzeń: {zapisy} wywołań zapisu, oczekiwano najwyżej 30")


SPRAWDZENIA = {
    "dev_full": pelne_wyjscie_dev_full,
    "dev_full_wejscie_z_pliku": pelne_wyjscie_wejscie_z_pliku,
    "zapis_przerwany": zapis_przerwany_w_polowie,
    "wejscie_zamkniete": wejscie_zamkniete,
    "wejscie_katalog": wejscie_katalog,
    "wejscie_dev_null": wejscie_dev_null,
    "wejscie_eio": wejscie_terminal_bez_drugiej_strony,
    "dluga_nazwa": dluga_nazwa,
    "dlugie_cyfry": dlugie_cyfry,
    "wejscie_nieblokujace": wejscie_nieblokujace,
    "wyjscie_nieblokujace": wyjscie_nieblokujace,
    "wyjscie_eio": wyjscie_terminal_bez_drugiej_strony,
    "terminal_rozlaczony": terminal_rozlaczony,
    "brak_pamieci_na_linie": brak_pamieci_na_linie,
    "brak_pamieci_na_liste": brak_pamieci_na_liste,
    "liczba_zapisow": liczba_zapisow,
}

if __name__ == "__main__":
    SPRAWDZENIA[sys.argv[3]](sys.argv[1], sys.argv[2])
