#!/usr/bin/env bash
# Świeży, minimalny Debian WYDANIA z mmdebstrap (--variant=minbase, lustro
# gospodarza), w nim klon projektu i jedno z dwóch:
#   readme   polecenia z README dosłownie, jak u nowego, zwykłego użytkownika
#            (.ci/readme.sh; jako root tylko apt-get);
#   wydanie  CI=true .ci/run z KALENDARZ_CI_ZAKRES=wydanie jako root: kroki,
#            które zależą od wydania (sam doinstalowuje, czego używa).
# Korzeń robi, montuje (proc, sys, devpts, pojedyncze urządzenia) i usuwa sam
# mmdebstrap (cel /dev/null: katalog tymczasowy tylko na czas haka); stąd
# nic poza /dev/fuse, pojedynczym plikiem, nie jest podmontowane z gospodarza.
# Z W_TOKU=tak (.ci/wydania) zależności, których apt dziś nie zainstaluje, to
# jedna linia i wynik 0. Potrzebny root (mmdebstrap --mode=root, chroot).
# Użycie: .ci/korzen.sh WYDANIE readme|wydanie W_TOKU LUSTRO
set -euo pipefail
projekt=$(cd "$(dirname "$0")/.." && pwd)

# Hak mmdebstrap: działa na gospodarzu, $1 to katalog korzenia.
if [ "${1:-}" = --hak ]; then
    shift
    korzen=$1 rodzaj=$2 wydanie=$3 w_toku=$4
    w_korzeniu() {
        chroot "$korzen" /usr/bin/env -i HOME=/root TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    }
    # Czy apt tego wydania zainstaluje build-essential i Build-Depends (README
    # potrzebuje ich podzbioru), zanim cokolwiek zaczniemy.
    mkdir -p "$korzen/tmp/zaleznosci/debian"
    cp "$projekt/debian/control" "$korzen/tmp/zaleznosci/debian/"
    if ! symulacja=$(w_korzeniu sh -c 'apt-get install -s -q --no-install-recommends build-essential &&
            cd /tmp/zaleznosci && apt-get build-dep -s -q --no-install-recommends ./' 2>&1); then
        if [ "$w_toku" = tak ]; then
            echo "$wydanie: apt nie zainstaluje dziś build-essential i Build-Depends, krok pominięty:" \
                "$(grep '^E: ' <<<"$symulacja" | head -n 3 | tr '\n' ' ')"
            exit 0
        fi
        printf '%s\n' "$symulacja" | tail -n 20
        echo "$wydanie: apt nie zainstaluje build-essential i Build-Depends"
        exit 1
    fi
    rm -rf "$korzen/tmp/zaleznosci"
    zmiana=$(git -C "$projekt" log -1 --format=%h)
    if [ "$rodzaj" = readme ]; then
        # Zwykły użytkownik (UID korzenia) z klonem we własnym katalogu domowym.
        w_korzeniu useradd -m -U -s /bin/bash uzytkownik
        git clone -q --no-hardlinks "$projekt" "$korzen/home/uzytkownik/kalendarz"
        chown -R "$(w_korzeniu id -u uzytkownik):$(w_korzeniu id -g uzytkownik)" "$korzen/home/uzytkownik/kalendarz"
        echo "=== README jako zwykły użytkownik w świeżym $wydanie, zmiana $zmiana"
        w_korzeniu ${KALENDARZ_WERROR:+KALENDARZ_WERROR="$KALENDARZ_WERROR"} \
            bash -c 'cd /home/uzytkownik/kalendarz && bash .ci/readme.sh uzytkownik'
    else
        git clone -q --no-hardlinks "$projekt" "$korzen/root/kalendarz"
        # reprotest (disorderfs) potrzebuje FUSE: jedno urządzenie, nie cały
        # /dev, więc usuwanie korzenia nie sięgnie do plików gospodarza.
        touch "$korzen/dev/fuse"
        mount --bind /dev/fuse "$korzen/dev/fuse"
        trap 'umount "$korzen/dev/fuse"' EXIT
        echo "=== CI=true .ci/run (wydanie) w świeżym $wydanie, zmiana $zmiana"
        wynik=0
        w_korzeniu CI=true KALENDARZ_CI_ZAKRES=wydanie bash -c 'cd /root/kalendarz && bash .ci/run' || wynik=$?
        # Dzienniki kroków znikają z korzeniem: kopia obok dzienników gospodarza.
        mkdir -p "$projekt/build/ci"
        rm -rf "$projekt/build/ci/$wydanie"
        cp -r "$korzen/root/kalendarz/build/ci" "$projekt/build/ci/$wydanie" || true
        echo "dzienniki kroków: $projekt/build/ci/$wydanie"
        exit "$wynik"
    fi
    exit 0
fi

if [ $# -ne 4 ] || ! [[ $2 =~ ^(readme|wydanie)$ ]]; then
    echo "użycie: $0 WYDANIE readme|wydanie W_TOKU LUSTRO" >&2
    exit 2
fi
wydanie=$1 rodzaj=$2 w_toku=$3 lustro=$4
opcje_apt=()
[ "$w_toku" = nie ] || opcje_apt=(--aptopt='Acquire::Check-Valid-Until "false"')
start=$SECONDS
# Wszystko, co mmdebstrap zrobi (korzeń, klucze), w jednym świeżym katalogu.
# Na dysku, nie w /tmp: korzeń ma pliki urządzeń, a tmpfs bywa nodev.
nasz=$(mktemp -d /var/tmp/kalendarz-korzen.XXXXXX)
# Przerwany: sygnał dla mmdebstrap i haka, potem koniec każdego procesu
# z korzeniem w naszym katalogu (procesy w korzeniu mają własne grupy). Co
# zostanie zamontowane (mmdebstrap po sygnale nie odmontowuje), odmontowane
# leniwie, a rm nie przechodzi na inne systemy plików: /dev gospodarza nie
# jest w zasięgu.
sprzataj() {
    local p
    if [ -n "${mmdebstrap:-}" ]; then
        kill -TERM -- "-$mmdebstrap" 2>/dev/null || true
        for p in /proc/[0-9]*; do
            case $(readlink "$p/root" 2>/dev/null) in
                "$nasz"/*) kill -KILL "${p#/proc/}" 2>/dev/null || true ;;
            esac
        done
        wait "$mmdebstrap" 2>/dev/null || true
    fi
    awk -v k="$nasz/" 'index($2, k) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r m; do umount -l "$m" || true; done
    rm -rf --one-file-system "$nasz"
}
trap sprzataj EXIT
trap 'exit 143' TERM INT HUP
# Własna grupa procesów (setsid), by sygnał dla kroku CI trafił tylko tutaj.
TMPDIR=$nasz setsid mmdebstrap --mode=root --variant=minbase "${opcje_apt[@]}" \
    --customize-hook="bash '$projekt/.ci/korzen.sh' --hak \"\$1\" $rodzaj $wydanie $w_toku" \
    "$wydanie" /dev/null "$lustro" &
mmdebstrap=$!
wynik=0
wait "$mmdebstrap" || wynik=$?
mmdebstrap=""
[ "$wynik" -eq 0 ] || { echo "świeży $wydanie ($rodzaj): mmdebstrap, wynik $wynik"; exit 1; }
echo "=== świeży $wydanie ($rodzaj): razem $((SECONDS - start)) s"
