#!/usr/bin/env python3
"""Program na nietypowym wejściu i wyjściu: zawsze kończy się porządnie.

Użycie: odpornosc.py --lista
       odpornosc.py --niemozliwe binfmt|emulator_w_poleceniu
       odpornosc.py [--natywne] PROGRAM KATALOG_PRZEBIEGÓW NAZWA_SPRAWDZENIA [EMULATOR...]

--lista wypisuje nazwy wszystkich sprawdzeń, po jednej w linii: z niej ctest
tworzy testy. Z poleceniem emulatora (np. qemu-s390x-static) program działa pod
nim. Czy program działa pod emulatorem, skrypt sprawdza sam, w czasie
działania (także pod binfmt_misc, o którym CMake nic nie wie); sprawdzenie,
które pod emulatorem nie może się udać, kończy się wtedy wynikiem 77
(pominięte) z powodem. --natywne mówi, że program zbudowano na tę maszynę:
emulator wykryty mimo to jest błędem wykrywania, nie powodem do pominięcia.
"""

import fcntl
import functools
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import tempfile
import tty

from teksty import (BLAD_ODCZYTU, BLAD_ZAPISU, BRAK_PAMIECI, DALEJ, DZIEN, NAGLOWEK, POKAZAC, PYTANIA,
                    PYTANIE_NAZWA, TYTUL, ZAMKNIECIE, blok, czesci_bloku, wiele_wydarzen)
from wspolne import (bez_natywne, czekaj_az_zablokowany, czekaj_na, czekaj_na_koniec, czytaj_az_do,
                     czytaj_do_konca, licznik_io, nie, opis_roznicy, pomin, rejestr, w_tle,
                     wykryty_emulator, zawieszenie, zostalo)

# Wyjście przebiegu, w którym wejście kończy się od razu albo nic z niego nie da się przeczytać.
PUSTY_PRZEBIEG = TYTUL + PYTANIE_NAZWA + b"\n" + POKAZAC + ZAMKNIECIE


def oczekuj(nazwa, otrzymane, oczekiwane):
    if otrzymane == oczekiwane:
        return
    if isinstance(otrzymane, bytes) and isinstance(oczekiwane, bytes):
        sys.exit(opis_roznicy(nazwa, oczekiwane, otrzymane))
    nie(f"{nazwa}: oczekiwano {oczekiwane!r},\n otrzymano {otrzymane!r}")


def blad_odczytu(przyczyna):
    return BLAD_ODCZYTU + f"{przyczyna}\n".encode()


def blad_zapisu(przyczyna):
    return BLAD_ZAPISU + f"{przyczyna}\n".encode()


def przyklad(przebiegi):
    """Wejście i dokładne wyjście przypadku przyklad."""
    with open(os.path.join(przebiegi, "przyklad.in"), "rb") as wejscie, \
            open(os.path.join(przebiegi, "przyklad.out"), "rb") as wyjscie:
        return wejscie.read(), wyjscie.read()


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


def pelne_wyjscie(program, przebiegi):
    # Nic nie da się zapisać: wynik 1, przyczyna na stderr, żadnego czekania na
    # wejście. Z potoku program może skończyć przed przeczytaniem wejścia, więc
    # zamknięty potok to nie błąd; wejście z pliku to ten sam przypadek bez
    # żadnego wyścigu z zakończeniem programu.
    wejscie, _ = przyklad(przebiegi)
    for skad in ("potok", "plik"):
        with plik_wejscia(wejscie) as plik, open("/dev/full", "wb") as pelne:
            proces = subprocess.Popen(program, stdin=subprocess.PIPE if skad == "potok" else plik,
                                      stdout=pelne, stderr=subprocess.PIPE)
            if skad == "potok":
                wyslij_ile_przyjmie(proces, wejscie)
            wynik = czekaj_na_koniec(proces, f"/dev/full, wejście: {skad}")
        oczekuj(f"wejście: {skad}: wynik", wynik, 1)
        oczekuj(f"wejście: {skad}: stderr", proces.stderr.read(),
                blad_zapisu("No space left on device"))
        if skad == "potok":
            zamknij_wejscie(proces)


def zapis_przerwany_w_polowie(program, przebiegi):
    # Pierwsze bloki wyjścia przechodzą, potem zapis zawodzi (limit wielkości pliku).
    # Błąd zgłoszony musi być tym właśnie błędem, nie czymś, co zdarzyło się później.
    limit = 20000
    wejscie = b"".join(b"Wydarzenie %d\n1\n1\n2025\n1\n1\nt\n" % i for i in range(2000))

    def ogranicz():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    with tempfile.TemporaryFile() as plik:
        proces = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=plik,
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


# Czytelnik potoku kończy wcześniej, jak w „kalendarz < duze | head -c 20”:
# (opis, SIGPIPE w programie, wynik procesu, stderr). Domyślnie program kończy
# SIGPIPE, jak cat, bez komunikatu (powłoka podaje 141); przy ignorowanym
# SIGPIPE zapis daje EPIPE, czyli zwykły błąd zapisu.
CZYTELNIK_KONCZY = [
    ("SIGPIPE domyślny", signal.SIG_DFL, -signal.SIGPIPE, b""),
    ("SIGPIPE ignorowany", signal.SIG_IGN, 1, blad_zapisu("Broken pipe")),
]


def czytelnik_konczy_wczesniej(program, _):
    wejscie, oczekiwane = wiele_wydarzen(3000)
    for opis, sygnal, wynik, bledy in CZYTELNIK_KONCZY:
        czytaj, pisz = os.pipe()
        with plik_wejscia(wejscie) as plik:
            proces = subprocess.Popen(program, stdin=plik, stdout=pisz, stderr=subprocess.PIPE,
                                      preexec_fn=lambda s=sygnal: signal.signal(signal.SIGPIPE, s))
        os.close(pisz)
        poczatek = b""
        while len(poczatek) < 20 and (kawalek := os.read(czytaj, 20 - len(poczatek))):
            poczatek += kawalek
        # Wyjście jest wielokrotnie większe od potoku: program czeka w zapisie,
        # gdy czytelnik się zamyka, więc następny zapis na pewno trafia w zamknięty potok.
        czekaj_az_zablokowany(proces.pid, 1)
        os.close(czytaj)
        oczekuj(f"{opis}: wynik", czekaj_na_koniec(proces, opis), wynik)
        oczekuj(f"{opis}: stderr", proces.stderr.read(), bledy)
        oczekuj(f"{opis}: początek wyjścia", poczatek, oczekiwane[:20])


def jak_pusty_przebieg(polecenie, stdin, bledy=b"", srodowisko=None):
    """Wejście, z którego nic nie da się przeczytać, kończy przebieg jak puste;
    nieudany odczyt to jednak nie koniec wejścia: wynik 1 i przyczyna na stderr."""
    proces = subprocess.run(polecenie, stdin=stdin, capture_output=True, env=srodowisko,
                            timeout=zostalo())
    oczekuj("stdout", proces.stdout, PUSTY_PRZEBIEG)
    oczekuj("stderr", proces.stderr, bledy)
    oczekuj("wynik", proces.returncode, 1 if bledy else 0)


@functools.cache
def bez_bibliotek_srodowiska():
    """Środowisko dla programu bez LD_PRELOAD środowiska budowania, np.
    libfaketime, z którą reprotest i Debian budują z zegarem przesuniętym
    o rok. Ta biblioteka otwiera przy starcie każdego procesu pamięć dzieloną
    zegara, więc przy zamkniętym wejściu dostaje ona deskryptor 0, a przy
    ciasnym limicie pamięci sama kończy proces, zanim ruszy main. Sprawdzenia,
    które jej używają, dotyczą programu, nie tej biblioteki."""
    srodowisko = dict(os.environ)
    wstrzykniete = srodowisko.pop("LD_PRELOAD", None)
    if wstrzykniete:
        print(f"program uruchamiany bez LD_PRELOAD środowiska ({wstrzykniete})")
    return srodowisko


def wejscie_zamkniete(program, _):
    jak_pusty_przebieg(["/bin/sh", "-c", 'exec "$@" <&-', "sh", *program], None,
                       blad_odczytu("Bad file descriptor"), bez_bibliotek_srodowiska())


def wejscie_katalog(program, _):
    katalog = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
    try:
        jak_pusty_przebieg(program, katalog, blad_odczytu("Is a directory"))
    finally:
        os.close(katalog)


def wejscie_terminal_bez_drugiej_strony(program, _):
    # Strona główna pseudoterminalu bez otwartej podrzędnej: odczyt daje EIO,
    # jak terminal, który się rozłączył.
    glowny, podrzedny = pty.openpty()
    os.close(podrzedny)
    try:
        jak_pusty_przebieg(program, glowny, blad_odczytu("Input/output error"))
    finally:
        os.close(glowny)


def wejscie_dev_null(program, _):
    jak_pusty_przebieg(program, subprocess.DEVNULL)


def argumenty_ignorowane(program, przebiegi):
    # Program nie ma opcji: --help, -v i argument ze spacją nic nie zmieniają.
    wejscie, oczekiwane = przyklad(przebiegi)
    proces = subprocess.run([*program, "--help", "-v", "a b"], input=wejscie, capture_output=True,
                            timeout=zostalo())
    oczekuj("stdout", proces.stdout, oczekiwane)
    oczekuj("stderr", proces.stderr, b"")
    oczekuj("wynik", proces.returncode, 0)


def z_duzym_wejsciem(program, czesci, opis):
    """Przebieg z wejściem z potoku i wyjściem do pliku: (wynik, wyjście).
    Części wejścia pisze wątek, każdą jednym zapisem, bez sklejania; wyjście
    idzie do pliku, bo przez potok subprocess czytałby dziesiątki MB po 32 KiB."""
    def pisz():
        for czesc in czesci:
            wyslij_ile_przyjmie(proces, czesc)

    with tempfile.TemporaryFile() as wyjscie:
        proces = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=wyjscie)
        pisarz = w_tle(pisz)
        # Dopiero gdy całe wejście jest w potoku, czekanie w odczycie to błąd.
        pisarz.join(timeout=zostalo())
        if pisarz.is_alive():
            zawieszenie(f"{opis}: program czyta całe wejście")
        wynik = czekaj_na_koniec(proces, opis)
        zamknij_wejscie(proces)
        wyjscie.seek(0)
        return wynik, wyjscie.read()


def dluga_nazwa(program, _):
    # 50 MB nazwy wraca na liście bajt po bajcie.
    nazwa = bytes(range(256)).replace(b"\n", b"") * (50 * 1024 * 1024 // 255)
    wynik, wyjscie = z_duzym_wejsciem(program, [nazwa, b"\n5\n3\n2025\n9\n7\nn\nt\n\n"], "50 MB nazwy")
    oczekuj("wynik", wynik, 0)
    # Jedno sklejenie: każde + kopiowałoby 50 MB od nowa.
    oczekuj("stdout", wyjscie, b"".join([TYTUL, PYTANIA, DALEJ, POKAZAC, NAGLOWEK,
                                         *czesci_bloku(nazwa, b"5.3.2025", b"9:7"), ZAMKNIECIE]))


def dlugie_cyfry(program, _):
    # 10 MB cyfr to liczba daleko poza zakresem, nie błąd programu.
    cyfry = b"1" * (10 * 1024 * 1024)
    wynik, wyjscie = z_duzym_wejsciem(program, [b"A\n", cyfry, b"\n5\n3\n2025\n9\n7\nn\nt\n\n"], "10 MB cyfr")
    oczekuj("wynik", wynik, 0)
    oczekuj("stdout", wyjscie, TYTUL + PYTANIE_NAZWA + DZIEN.pytanie + DZIEN.poza_zakresem + b"\n"
            + PYTANIA[len(PYTANIE_NAZWA):] + DALEJ + POKAZAC + NAGLOWEK + blok(b"A", b"5.3.2025", b"9:7")
            + ZAMKNIECIE)


def wejscie_nieblokujace(program, _):
    # O_NONBLOCK odziedziczony na wejściu: EAGAIN to nie koniec wejścia.
    # Każda paczka odpowiedzi idzie dopiero wtedy, gdy program już na nią czeka.
    czytaj, pisz = os.pipe()
    os.set_blocking(czytaj, False)
    proces = subprocess.Popen(program, stdin=czytaj, stdout=subprocess.PIPE)
    os.close(czytaj)
    wyjscie = proces.stdout.fileno()
    otrzymane = czytaj_az_do(wyjscie, PYTANIE_NAZWA, "pierwsze pytanie")
    czekaj_az_zablokowany(proces.pid, 0, select.POLLIN)
    os.write(pisz, b"Spotkanie\n5\n3\n2025\n9\n7\n")
    otrzymane += czytaj_az_do(wyjscie, DALEJ, "pytanie o następne")
    czekaj_az_zablokowany(proces.pid, 0, select.POLLIN)
    os.write(pisz, b"n\nt\n\n")
    os.close(pisz)
    otrzymane += proces.stdout.read()
    oczekuj("wynik", czekaj_na_koniec(proces, "wejście z O_NONBLOCK"), 0)
    oczekuj("stdout", otrzymane, TYTUL + PYTANIA + DALEJ + POKAZAC + NAGLOWEK
            + blok(b"Spotkanie", b"5.3.2025", b"9:7") + ZAMKNIECIE)


def wyjscie_nieblokujace(program, _):
    # O_NONBLOCK na wyjściu i czytelnik wolniejszy od programu: potok się
    # zapełnia, zapis daje EAGAIN, a program ma wtedy czekać w poll na miejsce
    # w potoku (nie kręcić się w kółko ani nie zgłaszać błędu) i dać każdy bajt.
    wejscie, oczekiwane = wiele_wydarzen(3000)
    czytaj, pisz = os.pipe()
    os.set_blocking(pisz, False)
    with plik_wejscia(wejscie) as plik:
        proces = subprocess.Popen(program, stdin=plik, stdout=pisz)
    os.close(pisz)
    # Nikt nie czyta, a wyjście jest wielokrotnie większe od potoku.
    czekaj_az_zablokowany(proces.pid, 1, select.POLLOUT)
    otrzymane = []
    while kawalek := os.read(czytaj, 65536):
        otrzymane.append(kawalek)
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
            proces = subprocess.Popen(program, stdin=plik, stdout=glowny,
                                      stderr=subprocess.PIPE)
        oczekuj("wynik", czekaj_na_koniec(proces, "terminal bez drugiej strony"), 1)
        oczekuj("stderr", proces.stderr.read(),
                blad_zapisu("Input/output error"))
    finally:
        os.close(glowny)


def terminal_rozlaczony(program, _):
    # Terminal, który jest i wejściem, i wyjściem, rozłącza się, gdy program
    # czeka na nazwę: najpierw błąd odczytu, potem zapisu zamykającego pytania.
    glowny, podrzedny = pty.openpty()
    proces = subprocess.Popen(program, stdin=podrzedny, stdout=podrzedny,
                              stderr=subprocess.PIPE)
    os.close(podrzedny)
    czytaj_az_do(glowny, PYTANIE_NAZWA, "rozłączony terminal")
    os.close(glowny)
    oczekuj("wynik", czekaj_na_koniec(proces, "rozłączony terminal"), 1)
    oczekuj("stderr", proces.stderr.read(),
            blad_odczytu("Input/output error") + blad_zapisu("Input/output error"))


def wejscie_rozlaczone(program, _):
    # Terminal na wejściu rozłącza się (zerwana sesja ssh, w której przy
    # ignorowanym SIGHUP działa „kalendarz > plan.txt”), a wyjście dalej działa. Jądro daje
    # odczytowi, który już czekał, EIO, a każdemu późniejszemu 0 bajtów jak
    # po Ctrl-D; i jedno, i drugie to błąd odczytu, nie koniec wejścia.
    oczekiwane = PUSTY_PRZEBIEG
    for kiedy in ("przed startem", "w czasie odczytu"):
        glowny, podrzedny = pty.openpty()
        if kiedy == "przed startem":
            os.close(glowny)
        proces = subprocess.Popen(program, stdin=podrzedny, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        os.close(podrzedny)
        if kiedy == "w czasie odczytu":
            czekaj_az_zablokowany(proces.pid, 0)
            os.close(glowny)
        wyjscie, bledy = proces.communicate(timeout=zostalo())
        oczekuj(f"{kiedy}: stdout", wyjscie, oczekiwane)
        oczekuj(f"{kiedy}: stderr", bledy, blad_odczytu("Input/output error"))
        oczekuj(f"{kiedy}: wynik", proces.returncode, 1)


def maly_stos(program, przebiegi):
    # Zwykły program z iostream działa na 32 KiB stosu; 128 KiB ma wystarczyć.
    def ogranicz():
        resource.setrlimit(resource.RLIMIT_STACK, (128 * 1024, 128 * 1024))

    wejscie, oczekiwane = przyklad(przebiegi)
    proces = subprocess.run(program, input=wejscie, capture_output=True,
                            preexec_fn=ogranicz, timeout=zostalo())
    oczekuj("stdout", proces.stdout, oczekiwane)
    oczekuj("wynik", proces.returncode, 0)


# Limit przestrzeni adresowej dziecka i linia dłuższa od niego: ta linia nie
# zmieści się w pamięci przy żadnym sposobie wzrostu tekstu, a na start
# i pierwsze wydarzenie program potrzebuje kilku MiB.
LIMIT_PAMIECI = 54 * 2**20
ZA_DLUGA_LINIA = LIMIT_PAMIECI + 2**20
# Nazwa sprawdzeń z szukanym limitem (30 MiB): wielokrotnie więcej niż
# dokładność szukania (1 MiB) i niż to, czego program potrzebuje na start.
NAZWA_SZUKANA = 15 * 2**21


def uruchom_z_limitem(program, limit, **opcje):
    """Przebieg z limitem przestrzeni adresowej w bajtach; wejście w opcjach."""
    def ogranicz():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    return subprocess.run(program, capture_output=True, env=bez_bibliotek_srodowiska(),
                          preexec_fn=ogranicz, timeout=zostalo(), **opcje)


def z_limitem_pamieci(program, plik, limit):
    """Przebieg z wejściem z pliku od początku. Wyjście (do kilkudziesięciu
    MB) idzie do pliku, nie przez potok: jeden odczyt zamiast tysięcy."""
    plik.seek(0)
    with tempfile.TemporaryFile() as wyjscie:
        def ogranicz():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        proces = subprocess.run(program, stdin=plik, stdout=wyjscie, stderr=subprocess.PIPE,
                                env=bez_bibliotek_srodowiska(), preexec_fn=ogranicz, timeout=zostalo())
        wyjscie.seek(0)
        proces.stdout = wyjscie.read()
    return proces


def oczekuj_braku_pamieci(proces, oczekiwane, opis=""):
    oczekuj(f"{opis}stderr", proces.stderr, BRAK_PAMIECI)
    oczekuj(f"{opis}wynik", proces.returncode, 1)
    oczekuj(f"{opis}stdout", proces.stdout, oczekiwane)


def najmniejszy_limit(program, wejscie, przeczytana):
    """Najmniejszy limit przestrzeni adresowej w MiB, przy którym wyjście
    zaczyna się od podanego tekstu, czyli nazwa z wejścia jest już przeczytana,
    i przebieg z tym limitem."""
    with plik_wejscia(wejscie) as plik:
        def przebieg(mib):
            return z_limitem_pamieci(program, plik, mib * 2**20)

        dolny, gorny = 0, 512
        przy_gornym = przebieg(gorny)
        oczekuj(f"limit {gorny} MiB: wynik", przy_gornym.returncode, 0)
        while gorny - dolny > 1:
            srodek = (dolny + gorny) // 2
            proces = przebieg(srodek)
            if proces.stdout.startswith(przeczytana):
                gorny, przy_gornym = srodek, proces
            else:
                dolny = srodek
    return gorny, przy_gornym


def brak_pamieci_na_linie(program, _):
    # Druga nazwa nie mieści się w pamięci: to, co napisane, dochodzi, a
    # przebieg nie udaje końca wejścia. Plik pisany kawałkami: długiej linii
    # nie ma w pamięci testu.
    kawalek = b"x" * 2**20
    with tempfile.TemporaryFile() as plik:
        plik.write(b"A\n5\n3\n2025\n9\n7\nt\n")
        for _ in range(ZA_DLUGA_LINIA // len(kawalek)):
            plik.write(kawalek)
        plik.write(b"\n")
        proces = z_limitem_pamieci(program, plik, LIMIT_PAMIECI)
    oczekuj_braku_pamieci(proces, TYTUL + PYTANIA + DALEJ + PYTANIE_NAZWA)


def brak_pamieci_na_liste(program, _):
    # Nazwę da się przeczytać, ale już nie zapisać jej kopii na liście. Ile
    # pamięci bierze czytanie, zależy od tego, jak rośnie std::string danej
    # biblioteki C++ (libc++ więcej niż libstdc++), więc limit jest szukany:
    # najmniejszy (co 1 MiB), przy którym nazwa jest już przeczytana, czyli
    # padły wszystkie pytania o wydarzenie. Z takim limitem kopia nazwy na
    # liście (30 MiB) zmieścić się już nie może.
    wejscie = b"x" * NAZWA_SZUKANA + b"\n5\n3\n2025\n9\n7\nn\nt\n\n"
    gorny, proces = najmniejszy_limit(program, wejscie, TYTUL + PYTANIA)
    oczekuj_braku_pamieci(proces, TYTUL + PYTANIA,
                          f"najmniejszy limit z przeczytaną nazwą, {gorny} MiB: ")


def niedokonczone_wydarzenie(program, _):
    # Wejście kończy się tuż po nazwie: wydarzenia bez liczb nie ma na liście.
    # Limit jak w brak_pamieci_na_liste: najmniejszy, przy którym nazwa jest
    # przeczytana; kopia nazwy na liście już by się nie zmieściła, więc próba
    # jej zapisania kończyłaby się brakiem pamięci zamiast zwykłego końca.
    przeczytana = TYTUL + PYTANIE_NAZWA + DZIEN.pytanie
    wejscie = b"x" * NAZWA_SZUKANA + b"\n"
    gorny, proces = najmniejszy_limit(program, wejscie, przeczytana)
    opis = f"limit {gorny} MiB: "
    oczekuj(f"{opis}stderr", proces.stderr, b"")
    oczekuj(f"{opis}wynik", proces.returncode, 0)
    oczekuj(f"{opis}stdout", proces.stdout, przeczytana + b"\n" + POKAZAC + ZAMKNIECIE)


def brak_pamieci_na_starcie(program, przebiegi):
    # Limit tuż poniżej tego, czego program potrzebuje na start: zamiast
    # przerwania w środku biblioteki C++ (i zgubionego wyjścia) ma być
    # komunikat, wynik 1 i wszystko, co już napisane. Poniżej pewnej granicy
    # nie wystartuje już sam program ładujący biblioteki: to też nie nasza awaria.
    wejscie, pelne = przyklad(przebiegi)

    def przebieg(kib):
        return uruchom_z_limitem(program, kib * 1024, input=wejscie)

    # Najmniejszy limit, przy którym cały przebieg się udaje (co 4 KiB).
    dolny, gorny = 1024, 256 * 1024
    oczekuj("przebieg bez ciasnego limitu", przebieg(gorny).returncode, 0)
    while gorny - dolny > 4:
        srodek = (dolny + gorny) // 2
        if przebieg(srodek).returncode == 0:
            gorny = srodek
        else:
            dolny = srodek
    brakow = 0
    for kib in range(gorny - 512, gorny, 4):
        proces = przebieg(kib)
        if proces.returncode == 127 and not proces.stdout:
            continue  # program ładujący, nie kalendarz: ten nie kończy się wynikiem 127
        if proces.returncode == 0 and proces.stdout == pelne:
            continue
        opis = f"limit {kib} KiB"
        oczekuj(f"{opis}: wynik", proces.returncode, 1)
        oczekuj(f"{opis}: stderr", proces.stderr, BRAK_PAMIECI)
        oczekuj(f"{opis}: stdout to początek pełnego wyjścia",
                proces.stdout, pelne[:len(proces.stdout)])
        brakow += 1
    if brakow == 0:
        nie(f"poniżej {gorny} KiB ani razu nie zabrakło pamięci w samym programie")


def wyjscie_zamkniete_przed_komunikatem(program, _):
    # Standardowe wyjście program zamyka na końcu przebiegu, zanim napisze
    # przyczynę błędu. Potok stderr jest pełny, więc program czeka na zapis
    # komunikatu; stdout ma już wtedy dać całe wyjście i koniec pliku.
    bledy_czytaj, bledy_pisz = os.pipe()
    os.set_blocking(bledy_pisz, False)
    zapchane = 0
    try:
        while True:
            zapchane += os.write(bledy_pisz, b"z" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(bledy_pisz, True)
    katalog = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
    proces = subprocess.Popen(program, stdin=katalog, stdout=subprocess.PIPE,
                              stderr=bledy_pisz)
    os.close(katalog)
    os.close(bledy_pisz)
    czekaj_az_zablokowany(proces.pid, 2)
    wyjscie = proces.stdout.fileno()
    os.set_blocking(wyjscie, False)
    otrzymane = b""
    try:
        while kawalek := os.read(wyjscie, 65536):
            otrzymane += kawalek
    except BlockingIOError:
        # Wyjście wciąż otwarte: przyczyna błędu szłaby przed zamknięciem.
        zamkniete = False
    else:
        zamkniete = True
    bledy = b""
    while kawalek := os.read(bledy_czytaj, 65536):
        bledy += kawalek
    os.close(bledy_czytaj)
    oczekuj("wynik", czekaj_na_koniec(proces, "pełny potok stderr"), 1)
    oczekuj("stdout, gdy program czeka na stderr", otrzymane,
            PUSTY_PRZEBIEG)
    oczekuj("stdout zamknięte przed zapisem na stderr", zamkniete, True)
    oczekuj("stderr", bledy[zapchane:], blad_odczytu("Is a directory"))


def reszta_wejscia(program, przebiegi):
    # Po udanym przebiegu pozycja wejścia z pliku jest tuż za ostatnim
    # przetworzonym bajtem (zamykający klawisz się liczy, reszta jego linii
    # już nie): następny czytelnik tego samego pliku dostaje resztę. Potoku
    # przesunąć się nie da i to nie błąd. Dane daleko za 2 GiB (plik rzadki)
    # sprawdzają 64-bitowe off_t programu także na systemach 32-bitowych:
    # z 32-bitowym lseek daje EOVERFLOW.
    wejscie, wyjscie = przyklad(przebiegi)
    bez_enter = wejscie[:-1]
    za_2_gib = 3 * 2**30
    # (opis, wejście, gdzie w pliku, ile przebiegów, pozycja po nich względem
    # początku wejścia; None: wejście z potoku)
    przypadki = [
        ("reszta po przebiegu", wejscie + b"reszta\n", 0, 1, len(wejscie)),
        ("tekst za zamykającym klawiszem", bez_enter + b"abc\nreszta\n", 0, 1, len(bez_enter) + 1),
        ("dwie sesje z jednego pliku", wejscie * 2 + b"reszta\n", 0, 2, 2 * len(wejscie)),
        ("wejście od 3 GiB", wejscie + b"reszta\n", za_2_gib, 1, len(wejscie)),
        ("potok", wejscie + b"reszta\n", 0, 1, None),
    ]
    for opis, dane, poczatek, sesje, pozycja in przypadki:
        with tempfile.TemporaryFile() as plik:
            os.pwrite(plik.fileno(), dane, poczatek)
            os.lseek(plik.fileno(), poczatek, os.SEEK_SET)
            wejscie_przebiegu = {"input": dane} if pozycja is None else {"stdin": plik}
            for sesja in range(1, sesje + 1):
                proces = subprocess.run(program, **wejscie_przebiegu, capture_output=True,
                                        timeout=zostalo())
                oczekuj(f"{opis}, przebieg {sesja}: stderr", proces.stderr, b"")
                oczekuj(f"{opis}, przebieg {sesja}: wynik", proces.returncode, 0)
                oczekuj(f"{opis}, przebieg {sesja}: stdout", proces.stdout, wyjscie)
            if pozycja is not None:
                oczekuj(f"{opis}: pozycja wejścia", os.lseek(plik.fileno(), 0, os.SEEK_CUR),
                        poczatek + pozycja)
                oczekuj(f"{opis}: reszta dla następnego", os.read(plik.fileno(), len(dane)),
                        dane[pozycja:])


def reszta_po_bledzie_zapisu(program, przebiegi):
    # Po błędzie zapisu nie wiadomo, co naprawdę przetworzono, więc pozycja
    # wejścia zostaje tam, dokąd program przeczytał (całe małe wejście): także
    # wtedy, gdy błąd zgłasza dopiero zamknięcie wyjścia, po zapisaniu
    # wszystkiego (tak robią NFS i FUSE). Zamknięcie z EIO daje biblioteka
    # podstawiana przez LD_PRELOAD (tests/zamkniecie_eio.cpp), zbudowana na
    # architekturę programu, więc działa też pod emulatorem.
    wejscie, wyjscie = przyklad(przebiegi)
    dane = wejscie + b"reszta\n"
    pierwszy_blok = TYTUL + PYTANIE_NAZWA
    biblioteka = os.environ.get("KALENDARZ_ZAMKNIECIE_EIO")
    if not biblioteka:
        nie("brak KALENDARZ_ZAMKNIECIE_EIO: bibliotekę podaje ctest (tests/CMakeLists.txt)")

    def limit_pliku():
        # Wyjście przyjmuje tylko pierwszy blok, reszta nie wejdzie przy zamknięciu.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (len(pierwszy_blok), len(pierwszy_blok)))

    # AddressSanitizer chce być pierwszą biblioteką; podstawiona go wyprzedza.
    asan = os.environ.get("ASAN_OPTIONS", "")
    zamkniecie_eio = dict(os.environ, LD_PRELOAD=biblioteka,
                          ASAN_OPTIONS=f"{asan}:verify_asan_link_order=0" if asan else "verify_asan_link_order=0")
    # (opis, ograniczenie dziecka, środowisko, przyczyna błędu, zapisane wyjście)
    przypadki = [
        ("limit wielkości pliku", limit_pliku, None, "File too large", pierwszy_blok),
        ("EIO dopiero przy zamknięciu", None, zamkniecie_eio, "Input/output error", wyjscie),
    ]
    for opis, ograniczenie, srodowisko, przyczyna, zapisane in przypadki:
        with plik_wejscia(dane) as plik, tempfile.TemporaryFile() as wyjscie_pliku:
            proces = subprocess.run(program, stdin=plik, stdout=wyjscie_pliku, stderr=subprocess.PIPE,
                                    preexec_fn=ograniczenie, env=srodowisko, timeout=zostalo())
            oczekuj(f"{opis}: wynik", proces.returncode, 1)
            oczekuj(f"{opis}: stderr", proces.stderr, blad_zapisu(przyczyna))
            wyjscie_pliku.seek(0)
            oczekuj(f"{opis}: stdout", wyjscie_pliku.read(), zapisane)
            oczekuj(f"{opis}: pozycja wejścia", os.lseek(plik.fileno(), 0, os.SEEK_CUR), len(dane))


def surowy_terminal():
    """Pseudoterminal, który przepuszcza bajty bez zmian, bez echa i bez trybu
    kanonicznego: (strona główna, strona podrzędna)."""
    glowny, podrzedny = pty.openpty()
    tty.setraw(podrzedny)
    return glowny, podrzedny


def pisz_wszystko(fd, dane):
    while dane:
        dane = dane[os.write(fd, dane):]


# Ostatni bajt wejścia każdego przebiegu z listą (wiele_wydarzen): ENTER.
ZAMYKAJACY_KLAWISZ = b"\n"


def zapisy_przed_zamykajacym_klawiszem(pid, pisz, cale_wyjscie):
    """Liczba wywołań zapisu całego przebiegu, z licznika jądra. Program ma
    już całe wejście oprócz zamykającego klawisza, który ta funkcja wysyła
    potem na deskryptor pisz. Gdy całe wyjście doszło (cale_wyjscie()),
    a program czeka w odczycie tego klawisza, wszystkie jego zapisy są już
    policzone: po klawiszu zostaje tylko zamknięcie wyjścia z pustym buforem
    (gdyby jednak coś napisał, wyjście byłoby dłuższe od oczekiwanego)."""
    czekaj_na(cale_wyjscie, "całe wyjście przed zamykającym klawiszem")
    czekaj_az_zablokowany(pid, 0)
    zapisy = licznik_io(pid, "syscw")
    os.write(pisz, ZAMYKAJACY_KLAWISZ)
    return zapisy


def policz_zapisy(program, wejscie, oczekiwane, skad, dokad):
    """Przebieg z wejściem z potoku albo z terminala i wyjściem do pliku albo
    na terminal; daje (wynik, wyjście, liczba wywołań zapisu) z licznika jądra.
    Potok dostaje całe wejście, zanim program wystartuje, więc program czyta
    je jak z pliku; zamykający klawisz idzie dopiero wtedy, gdy program na
    niego czeka, bo z pliku program by na nic nie czekał."""
    reszta = wejscie.removesuffix(ZAMYKAJACY_KLAWISZ)
    zebrane, watki, do_zamkniecia = [], [], []
    with tempfile.TemporaryFile() as wyjscie:
        if skad == "terminal":
            pisz, stdin = surowy_terminal()
        else:
            stdin, pisz = os.pipe()
            # Całe wejście w potoku od razu (domyślnie mieści 64 KiB).
            fcntl.fcntl(pisz, fcntl.F_SETPIPE_SZ, max(len(reszta), 65536))
            pisz_wszystko(pisz, reszta)
        do_zamkniecia.append(pisz)
        stdout = wyjscie
        if dokad == "terminal":
            glowny_wyjscia, stdout = surowy_terminal()
            do_zamkniecia.append(glowny_wyjscia)
        proces = subprocess.Popen(program, stdin=stdin, stdout=stdout)
        os.close(stdin)
        if skad == "terminal":
            watki.append(w_tle(pisz_wszystko, pisz, reszta))
        if dokad == "terminal":
            os.close(stdout)
            watki.append(w_tle(czytaj_do_konca, glowny_wyjscia, zebrane))

            def cale_wyjscie():
                return sum(map(len, zebrane)) >= len(oczekiwane)
        else:
            def cale_wyjscie():
                return os.fstat(wyjscie.fileno()).st_size >= len(oczekiwane)
        zapisy = zapisy_przed_zamykajacym_klawiszem(proces.pid, pisz, cale_wyjscie)
        wynik = czekaj_na_koniec(proces, f"{skad} -> {dokad}")
        for watek in watki:
            watek.join(timeout=zostalo())
            if watek.is_alive():
                zawieszenie(f"{skad} -> {dokad}: koniec wejścia i wyjścia terminalu")
        for fd in do_zamkniecia:
            os.close(fd)
        if dokad == "plik":
            wyjscie.seek(0)
            zebrane.append(wyjscie.read())
    return wynik, b"".join(zebrane), zapisy


# (wejście, wyjście, najmniej i najwięcej wywołań zapisu na 1000 wydarzeń).
# Do pliku wyjście idzie dużymi blokami, bez względu na wejście; na terminal
# każda linia od razu, czyli co najmniej 5 zapisów na wydarzenie.
LICZBY_ZAPISOW = [
    ("potok", "plik", 0, 30),
    ("potok", "terminal", 5000, None),
    ("terminal", "plik", 0, 60),
]


def liczba_zapisow(program, _, na_terminal=False):
    # 1000 wydarzeń to około 150 kB wyjścia. Licznik jądra, nie pomiar czasu.
    # Wiersze z wyjściem na terminal to osobne sprawdzenie: tylko one
    # potrzebują programu, który rozpoznaje terminal.
    wejscie, oczekiwane = wiele_wydarzen(1000)
    for skad, dokad, najmniej, najwiecej in LICZBY_ZAPISOW:
        if (dokad == "terminal") != na_terminal:
            continue
        opis = f"{skad} -> {dokad}"
        wynik, wyjscie, zapisy = policz_zapisy(program, wejscie, oczekiwane, skad, dokad)
        oczekuj(f"{opis}: wynik", wynik, 0)
        oczekuj(f"{opis}: stdout", wyjscie, oczekiwane)
        if zapisy < najmniej or (najwiecej is not None and zapisy > najwiecej):
            nie(f"{opis}: {zapisy} wywołań zapisu, oczekiwano od {najmniej} do {najwiecej}")


SPRAWDZENIA = {
    "dev_full": pelne_wyjscie,
    "zapis_przerwany": zapis_przerwany_w_polowie,
    "czytelnik_konczy_wczesniej": czytelnik_konczy_wczesniej,
    "wejscie_zamkniete": wejscie_zamkniete,
    "wejscie_katalog": wejscie_katalog,
    "wejscie_dev_null": wejscie_dev_null,
    "argumenty_ignorowane": argumenty_ignorowane,
    "wejscie_eio": wejscie_terminal_bez_drugiej_strony,
    "dluga_nazwa": dluga_nazwa,
    "dlugie_cyfry": dlugie_cyfry,
    "wejscie_nieblokujace": wejscie_nieblokujace,
    "wyjscie_nieblokujace": wyjscie_nieblokujace,
    "wyjscie_eio": wyjscie_terminal_bez_drugiej_strony,
    "terminal_rozlaczony": terminal_rozlaczony,
    "wejscie_rozlaczone": wejscie_rozlaczone,
    "maly_stos": maly_stos,
    "brak_pamieci_na_starcie": brak_pamieci_na_starcie,
    "brak_pamieci_na_linie": brak_pamieci_na_linie,
    "brak_pamieci_na_liste": brak_pamieci_na_liste,
    "liczba_zapisow": liczba_zapisow,
    "liczba_zapisow_na_terminal": functools.partial(liczba_zapisow, na_terminal=True),
    "niedokonczone_wydarzenie": niedokonczone_wydarzenie,
    "wyjscie_zamkniete_przed_komunikatem": wyjscie_zamkniete_przed_komunikatem,
    "reszta_wejscia": reszta_wejscia,
    "reszta_po_bledzie_zapisu": reszta_po_bledzie_zapisu,
}

LIMIT_AS = "limit przestrzeni adresowej (RLIMIT_AS) ogranicza sam emulator, nie program"
# Czego emulator user-mode (qemu-user) nie pozwala sprawdzić, i dlaczego.
POD_EMULATOREM_NIEMOZLIWE = {
    **dict.fromkeys(["brak_pamieci_na_starcie", "brak_pamieci_na_linie", "brak_pamieci_na_liste",
                     "niedokonczone_wydarzenie"], LIMIT_AS),
}
# Tylko z emulatorem podanym w poleceniu: przy binfmt_misc program otwiera jądro.
Z_EMULATOREM_W_POLECENIU_NIEMOZLIWE = {
    "wejscie_zamkniete": "przy zamkniętym wejściu emulator otwiera plik programu jako deskryptor 0,"
                         " więc program czyta własny plik zamiast zamkniętego wejścia",
}
# Co polega na tym, że program rozpoznaje terminal (tcgetattr, isatty):
# rozłączenie terminala, odczyt 0 bajtów bez trybu kanonicznego, linia od
# razu na terminal. Pod emulatorem, który nie obsługuje ioctl terminala
# biblioteki C programu, nie da się tego sprawdzić.
WYMAGAJA_TERMINALA = {"terminal_rozlaczony", "wejscie_rozlaczone", "liczba_zapisow_na_terminal"}
# Czego nie da się sprawdzić z AddressSanitizerem (rezerwuje ogromną przestrzeń
# adresową i potrzebuje dużego stosu), i dlaczego.
Z_ASAN_NIEMOZLIWE = {
    **dict.fromkeys(["brak_pamieci_na_starcie", "brak_pamieci_na_linie", "brak_pamieci_na_liste",
                     "niedokonczone_wydarzenie"],
                    "AddressSanitizer nie wystartuje z limitem przestrzeni adresowej (RLIMIT_AS)"),
    "maly_stos": "AddressSanitizer nie wystartuje na 128 KiB stosu",
}
# Wynik sondy terminala, gdy tcgetattr zawiódł (inny niezerowy: sonda nie ruszyła).
SONDA_BEZ_TERMINALA = 3


def powod_bez_terminala(emulator, emulator_w_poleceniu):
    """Powód pominięcia sprawdzenia terminala pod tym emulatorem albo None.
    Pyta sondę z KALENDARZ_SONDA_TERMINALA, program architektury programu
    uruchomiony tak jak on, czy tcgetattr działa na pseudoterminalu."""
    sonda = os.environ.get("KALENDARZ_SONDA_TERMINALA")
    if not sonda:
        return None
    glowny, podrzedny = pty.openpty()
    try:
        wynik = subprocess.run([*emulator_w_poleceniu, sonda], stdin=podrzedny,
                               capture_output=True, timeout=zostalo())
    finally:
        os.close(podrzedny)
        os.close(glowny)
    bledy = wynik.stderr.decode(errors="replace").strip()
    if wynik.returncode == 0:
        return None
    if wynik.returncode != SONDA_BEZ_TERMINALA:
        nie(f"sonda terminala {sonda}: wynik {wynik.returncode}, {bledy!r}")
    return (f"pominięte pod emulatorem {emulator}: emulator nie obsługuje ioctl terminala"
            f" biblioteki C programu ({bledy}), więc program nie rozpozna terminala")


def z_asan(program):
    # Symbol startu AddressSanitizera: importowany (g++) albo wbudowany (clang).
    with open(program, "rb") as plik:
        return b"__asan_init" in plik.read()


def powod_pominiecia(nazwa, program, emulator_w_poleceniu, natywne):
    """Powód, dla którego sprawdzenie nie może się tu udać, albo None."""
    if nazwa in Z_ASAN_NIEMOZLIWE and z_asan(program):
        return f"pominięte z AddressSanitizerem: {Z_ASAN_NIEMOZLIWE[nazwa]}"
    if nazwa not in {*POD_EMULATOREM_NIEMOZLIWE, *Z_EMULATOREM_W_POLECENIU_NIEMOZLIWE, *WYMAGAJA_TERMINALA}:
        return None
    emulator = wykryty_emulator([*emulator_w_poleceniu, program], program, natywne)
    if emulator is None:
        return None
    if nazwa in POD_EMULATOREM_NIEMOZLIWE:
        return f"pominięte pod emulatorem {emulator}: {POD_EMULATOREM_NIEMOZLIWE[nazwa]}"
    if nazwa in Z_EMULATOREM_W_POLECENIU_NIEMOZLIWE:
        if emulator_w_poleceniu:
            return f"pominięte pod emulatorem {emulator}: {Z_EMULATOREM_W_POLECENIU_NIEMOZLIWE[nazwa]}"
        return None
    return powod_bez_terminala(emulator, emulator_w_poleceniu)


# Testy, które pod emulatorem wolno pominąć (CI czyta je stąd, po nazwach):
# pod binfmt_misc i z emulatorem w poleceniu. Sprawdzenia terminala tu nie ma:
# pominięte są tylko pod emulatorem starszym od biblioteki C programu.
NIEMOZLIWE = {
    "binfmt": sorted(POD_EMULATOREM_NIEMOZLIWE),
    "emulator_w_poleceniu": sorted({*POD_EMULATOREM_NIEMOZLIWE, *Z_EMULATOREM_W_POLECENIU_NIEMOZLIWE}),
}



def przygotuj(argumenty):
    """[--natywne] PROGRAM PRZEBIEGI NAZWA [EMULATOR...]: pominięcie z powodem
    albo (nazwa, (polecenie, przebiegi))."""
    argumenty, natywne = bez_natywne(argumenty)
    program, przebiegi, nazwa, emulator_w_poleceniu = argumenty[0], argumenty[1], argumenty[2], argumenty[3:]
    powod = powod_pominiecia(nazwa, program, emulator_w_poleceniu, natywne) if nazwa in SPRAWDZENIA else None
    if powod:
        pomin(powod)
    return nazwa, ([*emulator_w_poleceniu, program], przebiegi)


if __name__ == "__main__":
    rejestr(SPRAWDZENIA, __doc__, przygotuj,
            {rodzaj: [f"odpornosc.{nazwa}" for nazwa in nazwy] for rodzaj, nazwy in NIEMOZLIWE.items()})
