"""Stałe teksty wyjścia kalendarza, wspólne dla testów w Pythonie i benchmarku."""

TYTUL = b"\n\033[1;36;40m===== KALENDARZ: WYDARZENIA =====\033[0m\n\nWPROWADZANIE DANYCH...\n"
PYTANIA = "Nazwa wydarzenia: Dzień: Miesiąc: Rok: Godzina: Minuta: \n".encode()
DALEJ = "Czy wprowadzić następne wydarzenie? (t/n): ".encode()
POKAZAC = "\nCzy chcesz wyświetlić zawartość kalendarza? (t/n): ".encode()
NAGLOWEK = b"\n\033[1;30;40mWprowadzone wydarzenia:\033[0m"
ZAMKNIECIE = "\n\033[1;30;40mNaciśnij ENTER, aby zakończyć...\033[0m\n".encode()


def blok(nazwa, data, czas):
    """Żółty blok jednego wydarzenia na liście."""
    return b"\n\033[1;33;40m\n" + nazwa + b"\n" + data + b"\n" + czas + b"\033[0m\n"


def wiele_wydarzen(n):
    """Wejście z n wydarzeniami (nazwy do 15 bajtów) i listą na końcu oraz
    dokładne wyjście, jakie program ma dla niego napisać."""
    wejscie, wyjscie, lista = [], [TYTUL], [NAGLOWEK]
    for i in range(n):
        nazwa = b"Wydarz. %07d" % i
        d, m, g, mi = i % 32, i % 13, i % 25, i % 60
        dalej = b"t" if i < n - 1 else b"n"
        wejscie.append(b"%s\n%d\n%d\n2025\n%d\n%d\n%s\n" % (nazwa, d, m, g, mi, dalej))
        wyjscie += [PYTANIA, DALEJ]
        lista.append(blok(nazwa, b"%d.%d.2025" % (d, m), b"%d:%d" % (g, mi)))
    wejscie.append(b"t\n\n")
    wyjscie += [POKAZAC] + lista + [ZAMKNIECIE]
    return b"".join(wejscie), b"".join(wyjscie)
