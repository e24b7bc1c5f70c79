#!/bin/sh
# Pliki PNG ikony z pulpit/kalendarz.svg, dla menu, które nie czytają SVG.
# W temacie hicolor 48x48 to rozmiar, który program ma mieć zawsze; 16 i 32
# biorą listy okien i małe menu. Pliki są w repozytorium, więc budowanie
# (i powtarzalny pakiet) nie zależy od wersji librsvg.
# Potrzebne: librsvg2-bin. Użycie: pulpit/ikony.sh
set -eu
cd "$(dirname "$0")"
for rozmiar in 16 32 48; do
    rsvg-convert -w "$rozmiar" -h "$rozmiar" kalendarz.svg -o "kalendarz-$rozmiar.png"
done
