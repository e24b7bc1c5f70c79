# Wspólne dla skryptów powłoki testów (i CI), wczytywane przez „. tests/wspolne.sh”.
# Kod pominięcia stąd czytają też tests/CMakeLists.txt (SKIP_RETURN_CODE)
# i tests/wspolne.py: jedna liczba, której ctest, Python i powłoka nie rozjadą.
POMINIETY=77
# Ile apt i dpkg czekają na blokadę dpkg, gdy na maszynie buduje ktoś jeszcze
# (apt-get -o "$APT_BLOKADA").
APT_BLOKADA=DPkg::Lock::Timeout=900

# Błąd testu: jedna linia z przyczyną na stdout i wynik 1.
blad() {
    echo "BŁĄD: $*"
    exit 1
}

# Pominięcie z powodem (ostatnia linia wyjścia) i wynik POMINIETY.
pomin() {
    echo "pominięte: $*"
    exit "$POMINIETY"
}

# Brak narzędzia z pakietu: pominięcie, a przy budowaniu pakietu (Build-Depends
# mają wszystko, KALENDARZ_WSZYSTKO_ZAINSTALOWANE niepuste) błąd.
brak_pakietu() {
    [ -z "${KALENDARZ_WSZYSTKO_ZAINSTALOWANE:-}" ] || blad "brak $*, a KALENDARZ_WSZYSTKO_ZAINSTALOWANE mówi, że niczego nie brakuje"
    pomin "brak $*"
}
