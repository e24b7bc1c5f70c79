#!/usr/bin/env bash
# Pakiet z testami tak, jak buduje go Debian (sbuild na buildd), w świeżym
# korzeniu (chroot), w którym leży klon projektu należący do zwykłego
# użytkownika: w korzeniu tylko build-essential i Build-Depends (bez
# Recommends, jak sbuild), budowanie jako ten użytkownik, bez sieci
# (unshare -n), z HOME w katalogu, którego nie ma, raz w C.UTF-8 i raz bez
# żadnego locale (POSIX), jak w minimalnym korzeniu. Pominięte testy wypisuje
# z powodem. Potrzebny root (chroot, apt-get, unshare).
# Użycie: .ci/jak_buildd.sh KORZEŃ UŻYTKOWNIK ŹRÓDŁA (ścieżka w korzeniu)
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "użycie: $0 KORZEŃ UŻYTKOWNIK ŹRÓDŁA" >&2
    exit 2
fi
korzen=$1 uzytkownik=$2 zrodla=$3

jako_root() {
    chroot "$korzen" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive "$@"
}

start=$SECONDS
echo "=== build-essential i Build-Depends z $zrodla/debian/control"
jako_root apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null
jako_root apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends build-essential >/dev/null
jako_root sh -c "cd '$zrodla' && apt-get -o DPkg::Lock::Timeout=900 build-dep -y -q --no-install-recommends ./" >/dev/null
echo "zależności budowania: $((SECONDS - start)) s"

# HOME jak w sbuild: katalog, którego nie ma i którego nie da się utworzyć.
for locale in C.UTF-8 ""; do
    opis=${locale:-bez locale (POSIX)}
    echo "=== dpkg-buildpackage -b z testami jako $uzytkownik, bez sieci, $opis"
    start=$SECONDS
    dziennik=$(mktemp)
    wynik=0
    chroot "$korzen" unshare -n runuser -u "$uzytkownik" -- /usr/bin/env -i \
        PATH=/usr/bin:/bin HOME=/sbuild-nonexistent ${locale:+LC_ALL=$locale} \
        sh -c "cd '$zrodla' && locale && dpkg-buildpackage -b -us -uc" >"$dziennik" 2>&1 || wynik=$?
    if [ "$wynik" -ne 0 ]; then
        tail -n 60 "$dziennik"
        rm -f "$dziennik"
        echo "jak na buildd, $opis: dpkg-buildpackage, wynik $wynik"
        exit 1
    fi
    # Locale procesu budowania, wynik ctest i powód każdego pominięcia.
    grep -E '^LC_CTYPE=|tests passed|^[0-9]+: .*pominięte' "$dziennik" || true
    rm -f "$dziennik"
    echo "jak na buildd, $opis: $((SECONDS - start)) s"
done
