#!/usr/bin/env python3
"""Program na nietypowym wejściu i wyjściu: zawsze kończy się porządnie.

Użycie: odpornosc.py PROGRAM KATALOG_PRZEBIEGÓW NAZWA_SPRAWDZENIA
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile

from teksty import DALEJ, NAGLOWEK, POKAZAC, PYTANIA, TYTUL, ZAMKNIECIE, blok

LIMIT_S = 60


def uruchom(program, wejscie):
    wynik = subprocess.run([program], input=wejscie, capture_output=True, timeout=LIMIT_S)
    return wynik.returncode, wynik.stdout


def oczekuj(nazwa, otrzymane, oczekiwane):
    if otrzymane != oczekiwane:
        pokaz = lambda b: repr(b[:300]) + ("..." if len(b) > 300 else "")
        sys.exit(f"{nazwa}: oczekiwano {pokaz(oczekiwane)} ({len(oczekiwane)} B),\n"
                 f" otrzymano {pokaz(otrzymane)} ({len(otrzymane)} B)")


def czekaj_na_koniec(proces, opis):
    """Program nie może czekać na dalsze wejście: potok wejścia zostaje otwarty."""
    try:
        return proces.wait(timeout=LIMIT_S)
    except subprocess.TimeoutExpired:
        proces.kill()
        sys.exit(f"{opis}: program czyta dalej, zamiast się zakończyć")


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
            "kalendarz: błąd zapisu: No space left on device\n".encode())
    zamknij_wejscie(proces)


def pelne_wyjscie_wejscie_z_pliku(program, przebiegi):
    # To samo z wejściem z pliku: bez potoku nie ma wyścigu z zakończeniem programu.
    with open(os.path.join(przebiegi, "przyklad.in"), "rb") as wejscie, \
            open("/dev/full", "wb") as pelne:
        proces = subprocess.run([program], stdin=wejscie, stdout=pelne,
                                stderr=subprocess.PIPE, timeout=LIMIT_S)
    oczekuj("wynik", proces.returncode, 1)
    oczekuj("stderr", proces.stderr,
            "kalendarz: błąd zapisu: No space left on device\n".encode())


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
    oczekuj("stderr", proces.stderr.read(), "kalendarz: błąd zapisu: File too large\n".encode())
    oczekuj("długość zapisanego", len(zapisane), limit)
    oczekuj("początek wyjścia", zapisane[:len(TYTUL)], TYTUL)
    zamknij_wejscie(proces)


def jak_pusty_przebieg(polecenie, stdin):
    """Wejście, z którego nic nie da się przeczytać, kończy przebieg jak puste."""
    proces = subprocess.run(polecenie, stdin=stdin, capture_output=True, timeout=LIMIT_S)
    oczekuj("wynik", proces.returncode, 0)
    oczekuj("stdout", proces.stdout, TYTUL + b"Nazwa wydarzenia: \n" + POKAZAC + ZAMKNIECIE)


def wejscie_zamkniete(program, _):
    jak_pusty_przebieg(["/bin/sh", "-c", 'exec "$0" <&-', program], None)


def wejscie_katalog(program, _):
    katalog = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
    try:
        jak_pusty_przebieg([program], katalog)
    finally:
        os.close(katalog)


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

SPRAWDZENIA = {
    "dev_full": pelne_wyjscie_dev_full,
    "dev_full_wejscie_z_pliku": pelne_wyjscie_wejscie_z_pliku,
    "zapis_przerwany": zapis_przerwany_w_polowie,
    "wejscie_zamkniete": wejscie_zamkniete,
    "wejscie_katalog": wejscie_katalog,
    "wejscie_dev_null": wejscie_dev_null,
    "dluga_nazwa": dluga_nazwa,
    "dlugie_cyfry": dlugie_cyfry,
}

if __name__ == "__main__":
    SPRAWDZENIA[sys.argv[3]](sys.argv[1], sys.argv[2])
