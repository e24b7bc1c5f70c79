#!/usr/bin/env bash
# Na świeżym, minimalnym Debianie podanego wydania: najpierw polecenia z README
# dosłownie, jak u nowego, zwykłego użytkownika (.ci/readme.sh; jako root tylko
# apt-get), potem CI=true bash .ci/run jako root, który sam doinstalowuje
# wszystko, czego używa. Równolegle, w kopii świeżego korzenia, pakiet z testami
# jak na buildd Debiana (.ci/jak_buildd.sh). Korzeń
# z debootstrap --variant=minbase, z tego samego lustra Debiana, z którego
# korzysta apt tej maszyny; w nim klon projektu. Po wszystkim, także po
# przerwaniu, korzeń znika.
# KALENDARZ_CI_ZAKRES przechodzi do .ci/run (wydanie: tylko kroki zależne od
# wydania; tak woła go .ci/run); readme: bez .ci/run, tylko README i pakiet
# jak na buildd (w C.UTF-8). KALENDARZ_WERROR idzie do poleceń z README.
# Niestabilny i testing bywają na dzień nie do zainstalowania z przyczyn spoza
# projektu: gdy apt nie może zainstalować zależności budowania, skrypt mówi to
# jedną linią i kończy się wynikiem 0; każdy inny błąd to błąd.
# Potrzebny root (debootstrap, mount, chroot).
# Użycie: .ci/czysty_debian.sh WYDANIE (np. bookworm, trixie, testing, unstable)
set -euo pipefail
cd "$(dirname "$0")/.."
projekt=$(pwd)

if [ $# -ne 1 ] || ! [[ $1 =~ ^[a-z][a-z0-9-]*$ ]]; then
    echo "użycie: $0 WYDANIE (np. bookworm, trixie, testing, unstable)" >&2
    exit 2
fi
wydanie=$1

zakres=${KALENDARZ_CI_ZAKRES:-pelny}
case $zakres in
    pelny | wydanie | readme) ;;
    *) echo "KALENDARZ_CI_ZAKRES: pelny, wydanie albo readme, nie „$zakres”" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    echo "czysty_debian.sh: potrzebny root (debootstrap, mount, chroot)" >&2
    exit 2
fi

if ! command -v debootstrap >/dev/null; then
    apt-get -o DPkg::Lock::Timeout=900 update -q
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q debootstrap
fi

# Lustro z konfiguracji apt: źródło głównego archiwum wydania tej maszyny
# (nie -security ani -updates). apt-get indextargets zna tylko wydania, które
# maszyna już ma, więc adresy czytamy wprost ze źródeł, w obu formatach:
# deb822 (*.sources) i jednoliniowym (sources.list, *.list). Wypisuje „URI SUITE”.
zrodla_apt() {
    local pliki=(/etc/apt/sources.list.d/*.sources)
    [ -e "${pliki[0]}" ] && awk '
        function wypisz(   i, n, s, u, e) {
            e = tolower(pole["enabled"])
            gsub(/[ \t]/, "", e)
            if (e != "no" && (pole["types"] " ") ~ /[ \t]deb[ \t]/) {
                split(pole["uris"], u, " ")
                n = split(pole["suites"], s, " ")
                for (i = 1; i <= n; i++) print u[1], s[i]
            }
            delete pole
        }
        FNR == 1 { wypisz() }
        /^#/ { next }
        /^[ \t]*$/ { wypisz(); next }
        /^[ \t]/ { pole[ostatnie] = pole[ostatnie] " " $0; next }
        { ostatnie = tolower(substr($0, 1, index($0, ":") - 1))
          pole[ostatnie] = substr($0, index($0, ":") + 1) }
        END { wypisz() }
    ' "${pliki[@]}"
    pliki=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    for plik in "${pliki[@]}"; do
        [ -e "$plik" ] || continue
        # Opcje w nawiasach kwadratowych mogą zawierać spacje.
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$plik" | awk '$1 == "deb" { print $2, $3 }'
    done
}
wydanie_maszyny=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
zrodla=$(zrodla_apt)
lustro=$(awk -v w="$wydanie_maszyny" '$2 == w { print $1; exit }' <<<"$zrodla")
# Bez nazwy wydania (np. sid): pierwsze źródło bez przyrostka -security, -updates.
[ -n "$lustro" ] || lustro=$(awk '$2 !~ /[-\/]/ { print $1; exit }' <<<"$zrodla")
lustro=${lustro%/}
if [ -z "$lustro" ]; then
    echo "czysty_debian.sh: w źródłach apt nie ma głównego archiwum Debiana:" >&2
    echo "$zrodla" >&2
    exit 2
fi

# Na dysku, nie w /tmp: debootstrap tworzy pliki urządzeń, a tmpfs bywa nodev.
korzen=$(mktemp -d /var/tmp/kalendarz-debian.XXXXXX)
# mktemp daje 0700: w korzeniu użytkownicy _apt i man nie przeszliby przez /.
chmod 755 "$korzen"
korzenie=("$korzen")
zamontowane=()
buildd_pid=""

sprzataj() {
    local i k
    # Budowanie jak na buildd ma własną grupę procesów (setsid).
    if [ -n "$buildd_pid" ]; then
        kill -TERM -- "-$buildd_pid" 2>/dev/null || true
        wait "$buildd_pid" 2>/dev/null || true
    fi
    for ((i = ${#zamontowane[@]} - 1; i >= 0; i--)); do
        umount "${zamontowane[i]}" 2>/dev/null || umount -l "${zamontowane[i]}" || true
    done
    # rm tylko wtedy, gdy w korzeniu nic już nie jest zamontowane: inaczej
    # usuwałby pliki systemu gospodarza (np. /dev).
    for k in "${korzenie[@]}"; do
        if grep -qF " $k/" /proc/mounts; then
            echo "czysty_debian.sh: coś nadal zamontowane w $k, zostawiam go" >&2
        else
            rm -rf --one-file-system "$k"
        fi
    done
    rm -f "${buildd_log:-}" "$korzen.log"
}
trap sprzataj EXIT
# Przerwany (np. przez .ci/run po błędzie) też sprząta: EXIT po sygnale.
trap 'exit 143' TERM INT HUP

zamontuj() {
    mount "$@"
    zamontowane+=("${@: -1}")
}

start=$SECONDS
echo "=== debootstrap --variant=minbase $wydanie z $lustro do $korzen"
debootstrap --variant=minbase "$wydanie" "$korzen" "$lustro" >"$korzen.log" 2>&1 ||
    { tail -n 30 "$korzen.log"; rm -f "$korzen.log"; exit 1; }
rm -f "$korzen.log"
echo "korzeń gotowy po $((SECONDS - start)) s"
# Plik Release wydania testowego ważny jest tylko kilka dni, a lustro bywa
# starsze: apt w takim korzeniu odmówiłby aktualizacji list.
case $wydanie in
    testing | unstable | sid)
        echo 'Acquire::Check-Valid-Until "false";' >"$korzen/etc/apt/apt.conf.d/99kalendarz-waznosc"
        ;;
esac

# Czy apt w tym wydaniu może zainstalować build-essential i Build-Depends
# (README potrzebuje ich podzbioru): symulacja w świeżym korzeniu, przed kopią
# dla buildd, więc listy pakietów są już w obu.
cp /etc/resolv.conf "$korzen/etc/resolv.conf"
chroot "$korzen" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null
mkdir -p "$korzen/tmp/zaleznosci/debian"
cp debian/control "$korzen/tmp/zaleznosci/debian/"
if ! symulacja=$(chroot "$korzen" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c \
    'apt-get install -s -q --no-install-recommends build-essential &&
     cd /tmp/zaleznosci && apt-get build-dep -s -q --no-install-recommends ./' 2>&1); then
    case $wydanie in
        testing | unstable | sid)
            echo "$wydanie: apt nie może zainstalować build-essential i Build-Depends, krok pominięty:" \
                "$(grep '^E: ' <<<"$symulacja" | head -n 3 | tr '\n' ' ')"
            exit 0
            ;;
    esac
    printf '%s\n' "$symulacja" | tail -n 20
    echo "$wydanie: apt nie może zainstalować build-essential i Build-Depends"
    exit 1
fi
rm -rf "$korzen/tmp/zaleznosci"

# Zwykły użytkownik w korzeniu (UID w korzeniu, nie gospodarza) z klonem
# projektu we własnym katalogu domowym.
dodaj_uzytkownika() {
    local k=$1 nazwa=$2 id
    chroot "$k" useradd -m -U -s /bin/bash "$nazwa"
    id=$(chroot "$k" id -u "$nazwa"):$(chroot "$k" id -g "$nazwa")
    git clone -q --no-hardlinks "$projekt" "$k/home/$nazwa/kalendarz"
    chown -R "$id" "$k/home/$nazwa/kalendarz"
}

# Testy potrzebują pseudoterminali, /dev/full, /dev/null i /proc/PID/io.
przygotuj_korzen() {
    zamontuj -t proc proc "$1/proc"
    zamontuj --bind /dev "$1/dev"
    zamontuj --bind /dev/pts "$1/dev/pts"
    cp /etc/resolv.conf "$1/etc/resolv.conf"
}

# ---- Budowanie pakietu jak na buildd (.ci/jak_buildd.sh) ----
# W kopii świeżego korzenia, zanim cokolwiek w nim zainstalujemy: tylko
# build-essential i Build-Depends. Idzie w tle, obok README i .ci/run.
buildd=$(mktemp -d /var/tmp/kalendarz-buildd.XXXXXX)
chmod 755 "$buildd"
korzenie+=("$buildd")
cp -a "$korzen/." "$buildd/"
przygotuj_korzen "$buildd"
dodaj_uzytkownika "$buildd" budowniczy
buildd_log=$(mktemp)
locale_budowania=(C.UTF-8 POSIX)
[ "$zakres" != readme ] || locale_budowania=(C.UTF-8)
setsid bash .ci/jak_buildd.sh "$buildd" budowniczy /home/budowniczy/kalendarz "${locale_budowania[@]}" \
    >"$buildd_log" 2>&1 &
buildd_pid=$!
# ---- koniec budowania jak na buildd ----

przygotuj_korzen "$korzen"
# Wpisy binfmt_misc (programy obcej architektury pod qemu-user) są wspólne
# dla całej maszyny; w korzeniu widać je dopiero po zamontowaniu.
if [ -e /proc/sys/fs/binfmt_misc/register ]; then
    zamontuj -t binfmt_misc binfmt_misc "$korzen/proc/sys/fs/binfmt_misc"
fi
zamontuj -t sysfs sysfs "$korzen/sys"

git clone -q --no-hardlinks "$projekt" "$korzen/root/kalendarz"
# README czyta zwykły użytkownik: jako root tylko linie apt-get.
dodaj_uzytkownika "$korzen" uzytkownik
polecenia='cd /home/uzytkownik/kalendarz && bash .ci/readme.sh uzytkownik'
krok=README
if [ "$zakres" = readme ]; then
    echo "=== README jako zwykły użytkownik w czystym korzeniu, zmiana $(git -C "$projekt" log -1 --format=%h)"
else
    echo "=== README jako zwykły użytkownik, potem CI=true bash .ci/run ($zakres) w czystym korzeniu, zmiana $(git -C "$projekt" log -1 --format=%h)"
    polecenia+=' && cd /root/kalendarz && bash .ci/run'
    krok="README i .ci/run"
fi
ci_start=$SECONDS
wynik=0
chroot "$korzen" /usr/bin/env -i HOME=/root TERM=dumb CI=true KALENDARZ_CI_ZAKRES="$zakres" \
    KALENDARZ_WERROR=ON PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$polecenia" || wynik=$?
echo "$krok: wynik $wynik, $((SECONDS - ci_start)) s"

echo
echo "=== pakiet jak na buildd (w kopii świeżego korzenia, w tle)"
wynik_buildd=0
wait "$buildd_pid" || wynik_buildd=$?
buildd_pid=""
cat "$buildd_log"
[ "$wynik_buildd" -eq 0 ] || { echo "jak na buildd: wynik $wynik_buildd"; [ "$wynik" -ne 0 ] || wynik=1; }

echo
echo "=== czysty Debian $wydanie: wynik $wynik; razem $((SECONDS - start)) s," \
    "z tego $krok (z instalacją pakietów) $((SECONDS - ci_start)) s"
exit "$wynik"
