#!/usr/bin/env bash
# Pakiet tak, jak buduje go Debian (sbuild na buildd), w świeżym korzeniu
# (chroot), w którym leży klon projektu należący do zwykłego użytkownika:
# budowanie jako ten użytkownik, bez sieci (unshare -n), z HOME w katalogu,
# którego nie ma. Najpierw z profilem nocheck, gdy w korzeniu jest tylko
# build-essential, debhelper i cmake (tyle ma wystarczyć bez testów; bez
# GoogleTest budowanie z testami ma się nie udać), potem
# z testami, po doinstalowaniu Build-Depends (bez Recommends, jak sbuild), raz
# w każdym podanym locale (POSIX: bez żadnego, jak w minimalnym korzeniu).
# Testy przy budowaniu nie mają nic pomijać: mówi to raport JUnit z katalogu
# budowania. Potrzebny root
# (chroot, apt-get, unshare).
# Użycie: .ci/jak_buildd.sh KORZEŃ UŻYTKOWNIK ŹRÓDŁA [LOCALE...]   (ŹRÓDŁA: ścieżka w korzeniu;
#         domyślnie C.UTF-8 i POSIX)
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "użycie: $0 KORZEŃ UŻYTKOWNIK ŹRÓDŁA [LOCALE...]" >&2
    exit 2
fi
korzen=$1 uzytkownik=$2 zrodla=$3
shift 3
[ $# -gt 0 ] || set -- C.UTF-8 POSIX

jako_root() {
    chroot "$korzen" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive "$@"
}
apt_instaluj() {
    jako_root apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "$@" >/dev/null
}

# [ZMIENNA=WARTOŚĆ…] dpkg-buildpackage -b OPCJE… jako użytkownik, bez sieci,
# w LOCALE; przy błędzie koniec dziennika. Z NIEUDANE ma się nie udać.
buduj() {
    local locale=$1 opis=$2 polecenie=$3 oczekiwane=${4:-udane} dziennik wynik=0
    echo "=== $polecenie jako $uzytkownik, bez sieci, $opis"
    dziennik=$(mktemp)
    # HOME jak w sbuild: katalog, którego nie ma i którego nie da się utworzyć.
    chroot "$korzen" unshare -n runuser -u "$uzytkownik" -- /usr/bin/env -i \
        PATH=/usr/bin:/bin HOME=/sbuild-nonexistent ${locale:+LC_ALL=$locale} \
        sh -c "cd '$zrodla' && locale && $polecenie" >"$dziennik" 2>&1 || wynik=$?
    if [ "$oczekiwane" = nieudane ]; then
        tail -n 5 "$dziennik"
        rm -f "$dziennik"
        [ "$wynik" -ne 0 ] || { echo "jak na buildd, $opis: $polecenie udało się, a miało się nie udać"; exit 1; }
        echo "jak na buildd, $opis: nieudane (wynik $wynik), jak trzeba"
        return 0
    fi
    if [ "$wynik" -ne 0 ]; then
        tail -n 60 "$dziennik"
        rm -f "$dziennik"
        echo "jak na buildd, $opis: $polecenie, wynik $wynik"
        exit 1
    fi
    grep '^LC_CTYPE=' "$dziennik" || true
    rm -f "$dziennik"
}

start=$SECONDS
echo "=== build-essential, debhelper i cmake"
jako_root apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null
apt_instaluj build-essential debhelper cmake
echo "zależności budowania bez testów: $((SECONDS - start)) s"
# dpkg-checkbuilddeps -Pnocheck w dpkg-buildpackage: Build-Depends z nocheck
# potrzebują tylko tego, co już jest.
buduj C.UTF-8 "C.UTF-8" "DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -b -us -uc -Pnocheck"
# Budowanie z testami bez GoogleTest (-d: bez sprawdzania Build-Depends) nie
# może przejść bez testów.
buduj C.UTF-8 "z testami, bez GoogleTest" "dpkg-buildpackage -b -us -uc -d" nieudane
echo "jak na buildd, nocheck: $((SECONDS - start)) s"

start=$SECONDS
echo "=== Build-Depends z $zrodla/debian/control"
jako_root sh -c "cd '$zrodla' && apt-get -o DPkg::Lock::Timeout=900 build-dep -y -q --no-install-recommends ./" >/dev/null
echo "zależności budowania z testami: $((SECONDS - start)) s"

for locale in "$@"; do
    opis=$locale
    [ "$locale" != POSIX ] || { locale="" opis="bez locale (POSIX)"; }
    buduj "$locale" "$opis" "dpkg-buildpackage -b -us -uc"
    # Pominięte testy z raportu JUnit ctest (tests/pominiete.py, Pythonem
    # korzenia; brak raportu to błąd). Zero testów zatrzymuje już samo
    # budowanie (ctest --no-tests=error w debian/rules).
    raport=$(cd "$korzen" && echo ".$zrodla"/obj-*/wyniki-testow.xml)
    pominiete=$(jako_root python3 "$zrodla/tests/pominiete.py" "${raport#.}")
    if [ -n "$pominiete" ]; then
        printf '%s\n' "$pominiete"
        echo "jak na buildd, $opis: nic nie może być pominięte (X i root mają tylko testy, których budowanie nie uruchamia)"
        exit 1
    fi
    echo "jak na buildd, $opis: bez pominiętych testów"
    echo "jak na buildd, $opis: $((SECONDS - start)) s"
    start=$SECONDS
done
