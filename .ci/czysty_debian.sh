#!/usr/bin/env bash
# Pełne CI na świeżym, minimalnym Debianie 12: dowód, że .ci/run sam instaluje
# wszystko, czego używa. Korzeń z debootstrap --variant=minbase, z tego samego
# lustra Debiana, z którego korzysta apt tej maszyny; w nim klon projektu
# i CI=true bash .ci/run. Po wszystkim korzeń znika.
# Potrzebny root (debootstrap, mount, chroot). Użycie: .ci/czysty_debian.sh
set -euo pipefail
cd "$(dirname "$0")/.."
projekt=$(pwd)
wydanie=bookworm

if [ "$(id -u)" -ne 0 ]; then
    echo "czysty_debian.sh: potrzebny root (debootstrap, mount, chroot)" >&2
    exit 2
fi

if ! command -v debootstrap >/dev/null; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
fi

# Lustro z konfiguracji apt: to, z którego pochodzi główne wydanie.
zrodla=$(apt-get indextargets --format '$(RELEASE) $(SITE)' 'Created-By: Packages')
lustro=$(awk -v w="$wydanie" '$1 == w { print $2; exit }' <<<"$zrodla")
if [ -z "$lustro" ]; then
    echo "czysty_debian.sh: apt nie zna lustra z wydaniem $wydanie" >&2
    exit 2
fi

# Na dysku, nie w /tmp: debootstrap tworzy pliki urządzeń, a tmpfs bywa nodev.
korzen=$(mktemp -d /var/tmp/kalendarz-debian.XXXXXX)
zamontowane=()

sprzataj() {
    local i
    for ((i = ${#zamontowane[@]} - 1; i >= 0; i--)); do
        umount "${zamontowane[i]}" 2>/dev/null || umount -l "${zamontowane[i]}" || true
    done
    # rm tylko wtedy, gdy w korzeniu nic już nie jest zamontowane: inaczej
    # usuwałby pliki systemu gospodarza (np. /dev).
    if grep -qF " $korzen/" /proc/mounts; then
        echo "czysty_debian.sh: coś nadal zamontowane w $korzen, zostawiam go" >&2
    else
        rm -rf --one-file-system "$korzen"
    fi
}
trap sprzataj EXIT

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

# Testy potrzebują pseudoterminali, /dev/full, /dev/null i /proc/PID/io.
zamontuj -t proc proc "$korzen/proc"
zamontuj -t sysfs sysfs "$korzen/sys"
zamontuj --bind /dev "$korzen/dev"
zamontuj --bind /dev/pts "$korzen/dev/pts"
cp /etc/resolv.conf "$korzen/etc/resolv.conf"

git clone -q --no-hardlinks "$projekt" "$korzen/root/kalendarz"
echo "=== CI=true bash .ci/run w czystym korzeniu, zmiana $(git -C "$projekt" log -1 --format=%h)"
ci_start=$SECONDS
wynik=0
chroot "$korzen" /usr/bin/env -i HOME=/root TERM=dumb CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/kalendarz && bash .ci/run' || wynik=$?

echo
echo "=== czysty Debian $wydanie: wynik $wynik; razem $((SECONDS - start)) s," \
    "z tego .ci/run (z instalacją pakietów) $((SECONDS - ci_start)) s"
exit "$wynik"
