#!/usr/bin/env bash
# Polecenia z README (bloki ```sh), po kolei i dosłownie, w świeżej powłoce,
# jak u użytkownika, który czyta README od góry: obietnica README ma działać za
# pierwszym razem. Wejście z /dev/null, więc program kończy się po pierwszym
# pytaniu. Używa go .ci/korzen.sh na gołym Debianie, przed instalacją
# czegokolwiek innego.
#
# Z UŻYTKOWNIKIEM (skrypt działa wtedy jako root) jako root idą tylko linie
# apt-get, jedyne, które README każe wykonać jako root; wszystko inne
# wykonuje zwykły UŻYTKOWNIK, w swojej powłoce i ze swoim katalogiem domowym.
# Kolejne linie jednego rodzaju to jedna powłoka (np. export PATH działa
# w następnych), a każda zaczyna w katalogu źródeł: tam README każe też
# instalować pakiet z ../ (apt-get jako root, w tym samym katalogu).
# Katalog źródeł musi należeć do UŻYTKOWNIKA.
# Użycie: .ci/readme.sh [UŻYTKOWNIK]
set -euo pipefail
cd "$(dirname "$0")/.."
uzytkownik=${1:-}
skrypt=$(awk '/^```sh$/ { w = 1; next } /^```$/ { w = 0; next } w' README.md)
[ -n "$skrypt" ] || { echo "readme.sh: w README nie ma bloków \`\`\`sh" >&2; exit 1; }

# Jedna powłoka jak u użytkownika: tylko HOME, PATH, TERM i locale.
powloka() {
    local dom=$1 polecenia=$2
    env -i HOME="$dom" PATH="$PATH" TERM=dumb LANG=C.UTF-8 \
        ${KALENDARZ_WERROR:+KALENDARZ_WERROR="$KALENDARZ_WERROR"} \
        bash -euxo pipefail -c "$polecenia" </dev/null
}

if [ -z "$uzytkownik" ]; then
    powloka "$HOME" "$skrypt"
    exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "readme.sh: z UŻYTKOWNIKIEM potrzebny root (linie apt-get)" >&2; exit 2; }
dom=$(getent passwd "$uzytkownik" | cut -d: -f6)
[ -n "$dom" ] || { echo "readme.sh: nie ma użytkownika $uzytkownik" >&2; exit 2; }
[ "$(stat -c %U .)" = "$uzytkownik" ] ||
    { echo "readme.sh: katalog źródeł $(pwd) nie należy do $uzytkownik" >&2; exit 2; }

# Kawałek: kolejne linie jednego rodzaju (root: apt-get, inaczej użytkownik).
kawalek="" rodzaj=""
wykonaj() {
    [ -n "$kawalek" ] || return 0
    if [ "$rodzaj" = root ]; then
        echo "--- jako root, w $(pwd):"
        powloka /root "$kawalek"
    else
        echo "--- jako $uzytkownik, w $(pwd):"
        # PATH zwykłego użytkownika Debiana (/etc/profile), bez katalogów sbin.
        runuser -u "$uzytkownik" -- env PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
            bash -c "$(declare -f powloka); powloka \"\$@\"" bash "$dom" "$kawalek"
    fi
    kawalek=""
}
while IFS= read -r linia; do
    if [[ $linia =~ ^apt-get\  ]]; then nowy=root; else nowy=uzytkownik; fi
    [ "$nowy" = "$rodzaj" ] || { wykonaj; rodzaj=$nowy; }
    kawalek+=$linia$'\n'
done <<<"$skrypt"
wykonaj
