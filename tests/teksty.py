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
