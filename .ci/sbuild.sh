#!/usr/bin/env bash
# Pakiet tak, jak buduje go Debian: sbuild z backendem unshare (zwykły
# użytkownik, bez sieci, bez HOME, w korzeniu tylko build-essential
# i Build-Depends) w świeżym korzeniu z mmdebstrap --variant=buildd. Podane
# budowania idą naraz, każde we własnej kopii korzenia:
#   z_testami   z testami, po czym żaden test nie może być pominięty (raport
#               JUnit z katalogu budowania, w korzeniu, po budowaniu);
#   nocheck     profil i opcja nocheck: wystarczą Build-Depends bez <!nocheck>;
#   bez_gtest   z testami, ale GoogleTest usunięty przed budowaniem (-d: bez
#               sprawdzania zależności): ma się nie udać, a nie po cichu
#               zbudować bez testów.
# Z W_TOKU=tak (wydania w toku, .ci/wydania) korzeń albo zależności, których
# apt na dziś nie zainstaluje, to jedna linia i wynik 0.
# Uruchamia go zwykły użytkownik z zakresami w /etc/subuid i /etc/subgid.
# Użycie: .ci/sbuild.sh WYDANIE W_TOKU LUSTRO PLIK.dsc KATALOG BUDOWANIE...
set -euo pipefail
if [ $# -lt 6 ]; then
    echo "użycie: $0 WYDANIE W_TOKU LUSTRO PLIK.dsc KATALOG BUDOWANIE..." >&2
    exit 2
fi
wydanie=$1 w_toku=$2 lustro=$3 dsc=$(realpath "$4") katalog=$5
shift 5
budowania=("$@")
cd "$katalog"
# Korzeń w trybie unshare (podrzędne UID) musi przejść przez ten katalog.
chmod 755 .
# Korzenie rozpakowane przez sbuild i mmdebstrap też w KATALOGU, nie w /tmp:
# po przerwanym przebiegu usunięcie KATALOGU usuwa wszystko (sbuild po
# sygnale zostawia korzeń, którego budowniczy bez unshare nie usunie).
mkdir tmp
export TMPDIR=$PWD/tmp SBUILD_CONFIG=$PWD/sbuild.conf
echo "\$unshare_tmpdir_template = '$TMPDIR/tmp.sbuild.XXXXXXXXXX';" >"$SBUILD_CONFIG"

opcje_apt=()
[ "$w_toku" = nie ] || opcje_apt=(--aptopt='Acquire::Check-Valid-Until "false"')
korzen=$PWD/$wydanie.tar
start=$SECONDS
if ! mmdebstrap --mode=unshare --variant=buildd "${opcje_apt[@]}" "$wydanie" "$korzen" "$lustro" \
    >mmdebstrap.log 2>&1; then
    if [ "$w_toku" = tak ]; then
        echo "$wydanie: mmdebstrap nie zrobił korzenia buildd, krok pominięty: $(grep '^E: ' mmdebstrap.log | head -n 3 | tr '\n' ' ')"
        exit 0
    fi
    tail -n 30 mmdebstrap.log
    echo "$wydanie: mmdebstrap, wynik nie 0"
    exit 1
fi
echo "$wydanie: korzeń buildd po $((SECONDS - start)) s"

# Raport JUnit ctest z katalogu budowania; pominiete.py wypisuje każdy
# pominięty test, a bez raportu kończy się błędem.
bez_pominiec='sh -ec "p=\$(python3 %SBUILD_PKGBUILD_DIR/tests/pominiete.py %SBUILD_PKGBUILD_DIR/obj-*/wyniki-testow.xml); [ -z \"\$p\" ] || { echo \"\$p\"; echo pominięte testy przy budowaniu; exit 1; }"'
declare -A pid
for budowanie in "${budowania[@]}"; do
    mkdir "$budowanie"
    case $budowanie in
        nocheck) dodatkowe=(--profiles=nocheck) ;;
        bez_gtest) dodatkowe=(--debbuildopt=-d --starting-build-commands='apt-get -y -q remove libgtest-dev') ;;
        z_testami) dodatkowe=(--finished-build-commands="$bez_pominiec") ;;
        *) echo "$0: nieznane budowanie „$budowanie”" >&2; exit 2 ;;
    esac
    (
        cd "$budowanie"
        [ "$budowanie" != nocheck ] || export DEB_BUILD_OPTIONS=nocheck
        exec sbuild --chroot-mode=unshare --chroot="$korzen" --dist="$wydanie" --nolog \
            --no-run-lintian --no-run-piuparts --no-run-autopkgtest "${dodatkowe[@]}" "$dsc"
    ) >"$budowanie.log" 2>&1 &
    pid[$budowanie]=$!
done

# Etap, na którym sbuild stanął: pole Fail-Stage w podsumowaniu dziennika,
# które czyta też infrastruktura buildd.
etap() { sed -n 's/^Fail-Stage: //p' "$1" | tail -n 1; }
bledy=0
for budowanie in "${budowania[@]}"; do
    wynik=0
    wait "${pid[$budowanie]}" || wynik=$?
    if [ "$wynik" -ne 0 ] && [ "$w_toku" = tak ] && [ "$(etap "$budowanie.log")" = install-deps ]; then
        echo "$wydanie, $budowanie: apt nie zainstaluje dziś Build-Depends, krok pominięty"
    elif [ "$budowanie" = bez_gtest ]; then
        if [ "$wynik" -eq 0 ]; then
            echo "$wydanie, $budowanie: budowanie z testami bez GoogleTest udało się, a miało się nie udać"
            bledy=1
        else
            echo "$wydanie, $budowanie: nieudane (etap $(etap "$budowanie.log")), jak trzeba"
        fi
    elif [ "$wynik" -ne 0 ]; then
        tail -n 80 "$budowanie.log"
        echo "$wydanie, $budowanie: sbuild, wynik $wynik (etap $(etap "$budowanie.log"))"
        bledy=1
    else
        echo "$wydanie, $budowanie: zbudowany$([ "$budowanie" != z_testami ] || echo ', żaden test nie pominięty')"
    fi
done
echo "$wydanie: razem $((SECONDS - start)) s"
exit "$bledy"
