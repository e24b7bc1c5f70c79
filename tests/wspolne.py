"""Wspólny osprzęt skryptów testów w Pythonie: jedna wersja każdej rzeczy,
której potrzebuje więcej niż jeden skrypt.

Wyniki skryptu: 0 dobrze, 1 błąd, 2 złe wywołanie, POMINIETY (z tests/wspolne.sh) pominięte
z powodem w ostatniej linii, BLAD_WYKRYWANIA (4) emulator wykryty przy
programie zbudowanym natywnie (--natywne). Ten ostatni ma własny wynik, bo
zabezpieczenia.natywne rozpoznaje go po wyniku, a nie po tekście.

Czas: żaden wynik od niego nie zależy. Testy czekają na warunki, a jedyną
siatką na zawieszenie jest TIMEOUT testu w ctest, czyli KALENDARZ_LIMIT_S
(zmienna cache CMake, w środowisku każdego testu). Własne czekania skryptu
kończą się w terminie trochę przed nim (zostalo()), żeby zawieszenie zdążyło
powiedzieć, na co czekano; poza ctest, bez tej zmiennej, czekają bez końca.

rejestr(SPRAWDZENIA) to --lista i wybór sprawdzenia po nazwie; skrypt ma
tylko swoje przypadki.
"""

import os
import re
import select
import shutil
import struct
import subprocess
import sys
import threading
import time


def _z_wspolne_sh(nazwa):
    """Wartość NAZWA=... z tests/wspolne.sh: tam jest jedyny zapis kodu
    pominięcia, który czyta też CMake (SKIP_RETURN_CODE) i powłoka."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "wspolne.sh"), encoding="utf-8") as plik:
        wartosc = re.search(rf"^{nazwa}=(\S+)$", plik.read(), re.M)
    if wartosc is None:
        raise ValueError(f"tests/wspolne.sh: brak {nazwa}=")
    return wartosc.group(1)


POMINIETY = int(_z_wspolne_sh("POMINIETY"))
BLAD_WYKRYWANIA = 4
# Termin czekań: 9/10 limitu od startu skryptu, więc przed TIMEOUT ctest
# zostaje czas na komunikat o zawieszeniu.
LIMIT = "KALENDARZ_LIMIT_S"
_TERMIN = (time.monotonic() + float(os.environ[LIMIT]) * 0.9) if os.environ.get(LIMIT) else None
# Przy budowaniu pakietu Build-Depends mają wszystko: brak to błąd, nie pominięcie.
WSZYSTKO_ZAINSTALOWANE = "KALENDARZ_WSZYSTKO_ZAINSTALOWANE"


class Blad(Exception):
    """Sprawdzany program albo dokument nie zachował się jak trzeba."""


class BladWykrywania(Exception):
    """Emulator wykryty, choć program zbudowano na tę maszynę."""


def nie(opis):
    raise Blad(opis)


def pomin(powod):
    """Ograniczenie tej maszyny (emulator, AddressSanitizer): wynik POMINIETY."""
    print(powod)
    sys.exit(POMINIETY)


def brak_pakietu(braki, po_co=""):
    """Brak narzędzi [(narzędzie, pakiet Debiana)]: pominięcie, a przy
    budowaniu pakietu błąd (wynik 1)."""
    powod = "brak " + ", ".join(f"{co} ({pakiet})" for co, pakiet in braki) + (f" ({po_co})" if po_co else "")
    if os.environ.get(WSZYSTKO_ZAINSTALOWANE):
        print(f"BŁĄD: {powod}, a {WSZYSTKO_ZAINSTALOWANE} mówi, że niczego nie brakuje")
        sys.exit(1)
    pomin(f"pominięte: {powod}")


def narzedzie(nazwa, pakiet):
    """Pełna ścieżka narzędzia; bez niego brak_pakietu."""
    sciezka = shutil.which(nazwa)
    if not sciezka:
        brak_pakietu([(nazwa, f"pakiet {pakiet}")])
    return sciezka


def zostalo():
    """Sekundy do terminu czekań (timeout= dla subprocess i select); None bez
    KALENDARZ_LIMIT_S, czyli bez terminu."""
    return None if _TERMIN is None else max(_TERMIN - time.monotonic(), 0.0)


def po_terminie():
    return _TERMIN is not None and time.monotonic() >= _TERMIN


def zawieszenie(opis):
    """Czekanie, które się nie kończy: to zawieszenie, nazwane tym, na co czekano."""
    sys.exit(f"ZAWIESZENIE: {opis}: nie doczekano się do terminu z {LIMIT}={os.environ.get(LIMIT)}"
             " (siatka na zawieszenie, nie pomiar czasu)")


def uruchom(polecenie, **opcje):
    """Program do końca, z wyjściem i błędami (domyślnie tekstem)."""
    opcje.setdefault("text", "input" not in opcje)
    return subprocess.run(polecenie, capture_output=True, timeout=zostalo(), **opcje)


KONTEKST_B = 40


def opis_roznicy(nazwa, oczekiwane, otrzymane):
    """Gdzie dwa ciągi bajtów się rozchodzą: pierwszy różny bajt (od 0)
    i po KONTEKST_B bajtów przed nim i od niego z obu stron."""
    roznica = next((i for i, (a, b) in enumerate(zip(oczekiwane, otrzymane)) if a != b),
                   min(len(oczekiwane), len(otrzymane)))
    poczatek = max(roznica - KONTEKST_B, 0)

    def czytelnie(bajty):
        # Tekst programu to UTF-8; ucięty znak i inne bajty zostają jako \xNN.
        return repr(bajty.decode("utf-8", "backslashreplace"))

    def okolica(bajty):
        przed = ("…" if poczatek else "") + czytelnie(bajty[poczatek:roznica])
        po = czytelnie(bajty[roznica:roznica + KONTEKST_B]) + ("…" if len(bajty) > roznica + KONTEKST_B else "")
        return f"{przed} ▶ {po} ({len(bajty)} B)"
    return (f"{nazwa}: różnica od bajtu {roznica}:\n oczekiwano {okolica(oczekiwane)}"
            f"\n otrzymano  {okolica(otrzymane)}")


def czekaj_na(warunek, opis):
    while not warunek():
        if po_terminie():
            zawieszenie(opis)
        time.sleep(0.001)


def _spi_czekajac(pid):
    # S: sen przerywalny, czyli czekanie na zdarzenie, nie na dysk czy blokadę.
    with open(f"/proc/{pid}/stat", encoding="ascii") as plik:
        return plik.read().rpartition(")")[2].split()[0] == "S"


def _czekajace_wywolanie(pid):
    """Argumenty wywołania systemowego, w którym proces śpi, czekając, albo
    None, gdy działa albo śpi poza wywołaniem. Jądro podaje argumenty tylko
    procesu, który nie działa, a numer wywołania pomijamy: pod emulatorem
    user-mode jądro widzi emulator, więc numer byłby numerem gospodarza, nie
    programu. Stan sprawdzony przed argumentami i po nich: przez cały ten czas
    proces czekał."""
    if not _spi_czekajac(pid):
        return None
    with open(f"/proc/{pid}/syscall", encoding="ascii") as plik:
        pola = plik.read().split()
    # "running" albo "-1 SP PC" (proces śpi poza wywołaniem systemowym).
    if len(pola) < 7 or pola[0] == "-1" or not _spi_czekajac(pid):
        return None
    return [int(pole, 16) for pole in pola[1:7]]


def _czeka_w_poll(pid, argumenty, fd, zdarzenie):
    """Czy argumenty to poll (albo ppoll) na tablicy, w której fd czeka na
    zdarzenie. Tablicę czytamy z pamięci procesu, który widzi jądro: pod
    emulatorem to kopia zrobiona przez emulator w układzie gospodarza,
    natywnie tablica programu; w obu przypadkach struct pollfd jądra."""
    tablica, ile = argumenty[0], argumenty[1]
    if tablica < 4096 or not 0 < ile <= 64:
        return False  # read i write mają na tym miejscu deskryptor
    try:
        with open(f"/proc/{pid}/mem", "rb", buffering=0) as pamiec:
            pamiec.seek(tablica)
            wpisy = pamiec.read(8 * ile)
    except OSError:
        return False  # pod tym adresem nic nie ma: to nie tablica poll
    return any(wpis_fd == fd and wpis_zdarzenia & zdarzenie
               for wpis_fd, wpis_zdarzenia, _ in struct.iter_unpack("=ihh", wpisy))


def zablokowany(pid, fd, zdarzenie=None):
    """Czy program teraz czeka na deskryptorze fd: bez zdarzenia w odczycie
    albo zapisie (pierwszym argumentem jest fd; kierunek wynika z tego, jak
    program używa tego deskryptora), ze zdarzeniem (select.POLLIN,
    select.POLLOUT) w poll na fd. Bez numerów wywołań, więc tak samo natywnie
    i pod emulatorem. Procesu, którego już nie ma, nic nie blokuje."""
    try:
        argumenty = _czekajace_wywolanie(pid)
    except OSError:
        return False
    if argumenty is None:
        return False
    if zdarzenie is None:
        return argumenty[0] == fd
    return _czeka_w_poll(pid, argumenty, fd, zdarzenie)


def czekaj_az_zablokowany(pid, fd, zdarzenie=None):
    """Czeka, aż zablokowany(pid, fd, zdarzenie). Dopiero wtedy to, co robimy
    dalej, trafia na tę ścieżkę programu, a nie na tę, na którą akurat zdąży."""
    opis = f"poll na deskryptorze {fd}" if zdarzenie else f"odczycie lub zapisie na deskryptorze {fd}"
    czekaj_na(lambda: zablokowany(pid, fd, zdarzenie), f"program czeka w {opis}")


def _wejscie_z_potoku(pid):
    try:
        return os.readlink(f"/proc/{pid}/fd/0").startswith("pipe:")
    except OSError:
        return False


def czekaj_na_koniec(proces, opis):
    """Wynik procesu, który ma się zakończyć sam, choć jego wejście zostaje
    otwarte; wołane, gdy całe wejście jest już wysłane. Zamiast końca może
    tylko czekać na wejście: z potoku to błąd widoczny od razu, gdy program
    czeka w odczycie z deskryptora 0 (albo w poll na nim), bo zapis do potoku
    budzi czytelnika, zanim się skończy. Pseudoterminal oddaje bajty stronie
    podrzędnej dopiero po chwili, więc tam czekanie w odczycie nic nie mówi
    i zostaje tylko termin."""
    potok = _wejscie_z_potoku(proces.pid)
    while proces.poll() is None:
        if potok and (zablokowany(proces.pid, 0) or zablokowany(proces.pid, 0, select.POLLIN)):
            proces.kill()
            proces.wait()
            nie(f"{opis}: program czyta dalej, zamiast się zakończyć")
        if po_terminie():
            proces.kill()
            zawieszenie(f"{opis}: koniec programu")
        time.sleep(0.001)
    return proces.returncode


def licznik_io(pid, pole):
    """Licznik jądra z /proc/PID/io (rchar, syscw…), albo None, gdy procesu
    nie ma. Właściciel może go czytać tylko za życia procesu: po wyjściu,
    jeszcze przed sprzątnięciem, jądro oddaje /proc/PID rootowi."""
    try:
        with open(f"/proc/{pid}/io", encoding="ascii") as io:
            return int(re.search(rf"^{pole}: (\d+)$", io.read(), re.M).group(1))
    except OSError:
        return None


def w_tle(funkcja, *argumenty):
    # Wątek demon: gdy program padnie, test skończy się mimo czekającego zapisu.
    watek = threading.Thread(target=funkcja, args=argumenty, daemon=True)
    watek.start()
    return watek


def czytaj_do_konca(fd, zebrane):
    while True:
        try:
            kawalek = os.read(fd, 65536)
        except OSError:  # EIO: nikt już nie ma otwartej strony podrzędnej
            return
        if not kawalek:
            return
        zebrane.append(kawalek)


def czytaj_az_do(fd, koncowka, opis):
    """Czyta z potoku, aż to, co przyszło, kończy się podanym tekstem."""
    otrzymane = b""
    while not otrzymane.endswith(koncowka):
        gotowe, _, _ = select.select([fd], [], [], zostalo())
        if not gotowe:
            zawieszenie(f"{opis}: {koncowka!r}; otrzymano {otrzymane[-300:]!r}")
        kawalek = os.read(fd, 65536)
        if not kawalek:
            nie(f"{opis}: nie doszło {koncowka!r}; otrzymano {otrzymane[-300:]!r}")
        otrzymane += kawalek
    return otrzymane


def bez_natywne(argumenty):
    """Argumenty bez --natywne na początku i to, czy było."""
    natywne = argumenty[:1] == ["--natywne"]
    return (argumenty[1:] if natywne else argumenty), natywne


def wykonywany_plik(polecenie):
    """Plik, który jądro naprawdę wykonuje po uruchomieniu polecenia: program
    albo emulator (podany w poleceniu albo wstawiony przez binfmt_misc).
    Program czeka wtedy na wejście z otwartego potoku, więc po powrocie z Popen
    (exec już się udał) /proc/PID/exe na pewno jest jeszcze jego."""
    proces = subprocess.Popen(polecenie, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        return os.path.realpath(f"/proc/{proces.pid}/exe")
    finally:
        try:
            proces.stdin.close()
        except BrokenPipeError:
            pass
        czekaj_na_koniec(proces, "wykrywanie emulatora")


def wykryty_emulator(polecenie, program, natywne):
    """Emulator (ścieżka), pod którym działa program, albo None. Program
    zbudowany na tę maszynę nie działa pod emulatorem: takie wykrycie to błąd
    wykrywania (BLAD_WYKRYWANIA) i nie może ukryć sprawdzenia."""
    emulator = wykonywany_plik(polecenie)
    if emulator == os.path.realpath(program):
        return None
    if natywne:
        raise BladWykrywania(f"program zbudowany natywnie, a wykryto emulator {emulator}")
    return emulator


def _uzycie(opis):
    print("Użycie: " + opis.rsplit("Użycie: ", 1)[-1].split("\n\n")[0].strip(), file=sys.stderr)
    sys.exit(2)


def rejestr(sprawdzenia, opis, przygotuj=None, listy=None):
    """Cały __main__ skryptu (opis: jego docstring z „Użycie: ”). --lista:
    nazwy sprawdzeń, po jednej w linii (z nich ctest robi testy);
    --niemozliwe RODZAJ: linie listy listy[RODZAJ]. Inaczej przygotuj(argumenty)
    daje (nazwa, argumenty funkcji), domyślnie nazwa to pierwszy argument,
    i idzie sprawdzenia[nazwa](*argumenty). Blad to wynik 1, BladWykrywania
    BLAD_WYKRYWANIA; funkcja, która zwraca liczbę, podaje wynik sama."""
    argumenty = sys.argv[1:]
    if argumenty == ["--lista"]:
        print("\n".join(sprawdzenia))
        sys.exit(0)
    if listy is not None and argumenty[:1] == ["--niemozliwe"]:
        if len(argumenty) != 2 or argumenty[1] not in listy:
            _uzycie(opis)
        print("\n".join(listy[argumenty[1]]))
        sys.exit(0)
    try:
        try:
            if przygotuj is None:
                nazwa, argumenty = argumenty[0], argumenty[1:]
            else:
                nazwa, argumenty = przygotuj(argumenty)
        except IndexError:
            _uzycie(opis)
        if nazwa not in sprawdzenia:
            _uzycie(opis)
        wynik = sprawdzenia[nazwa](*argumenty)
    except BladWykrywania as blad:
        print(f"BŁĄD: {blad}", file=sys.stderr)
        sys.exit(BLAD_WYKRYWANIA)
    except Blad as blad:
        sys.exit(f"BŁĄD: {blad}")
    except subprocess.TimeoutExpired as blad:
        zawieszenie(f"koniec polecenia {blad.cmd}")
    sys.exit(wynik if isinstance(wynik, int) else 0)
