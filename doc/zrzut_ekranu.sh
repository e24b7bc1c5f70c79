#!/bin/sh
# Ekran przebiegu kalendarza na pseudoterminalu, odpowiedź po odpowiedzi
# (doc/ekran.py), zapisany jako doc/kalendarz.ekran i narysowany jako
# doc/kalendarz.png. Pliku, którego treść się nie zmienia, nie dotyka; obraz
# rysuje tylko wtedy, gdy nie jest narysowany z zapisanego ekranu.
# Do rysowania potrzebne: python3-pil, fonts-dejavu-core.
# Użycie: doc/zrzut_ekranu.sh [PROGRAM]   (bez PROGRAMU buduje preset release)
set -eu
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target kalendarz >/dev/null
    set -- ./build/release/kalendarz
fi
nowy=$(mktemp) || exit 2
trap 'rm -f "$nowy"' EXIT
python3 doc/ekran.py "$@" >"$nowy"
# Obraz już narysowany z tego ekranu: najwyżej sam ekran do zapisania.
if ! python3 doc/renderuj_ekran.py --aktualny "$nowy" doc/kalendarz.png; then
    # Python z Debiana: tam jest python3-pil. Bez pakietów nic nie zmieniamy,
    # żeby ekran i obraz się nie rozjechały.
    if ! /usr/bin/python3 -c "import PIL" 2>/dev/null ||
        [ ! -e /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]; then
        echo "doc/kalendarz.png trzeba narysować na nowo, a brak pakietów Debiana python3-pil, fonts-dejavu-core (apt-get install python3-pil fonts-dejavu-core); nic nie zmienione" >&2
        exit 1
    fi
fi
if ! cmp -s "$nowy" doc/kalendarz.ekran; then
    cp "$nowy" doc/kalendarz.ekran
    echo "zmienione: doc/kalendarz.ekran"
fi
if ! python3 doc/renderuj_ekran.py --aktualny doc/kalendarz.ekran doc/kalendarz.png; then
    /usr/bin/python3 doc/renderuj_ekran.py doc/kalendarz.ekran doc/kalendarz.png
    echo "zmienione: doc/kalendarz.png"
fi
