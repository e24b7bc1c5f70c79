#!/usr/bin/env bash
# Polecenia z README (bloki ```sh), po kolei i dosłownie, w świeżej powłoce,
# jak u użytkownika, który czyta README od góry: obietnica README ma działać za
# pierwszym razem. Wejście z /dev/null, więc program kończy się po pierwszym
# pytaniu. Używa go .ci/czysty_debian.sh na gołym Debianie, przed instalacją
# czegokolwiek innego.
# Użycie: .ci/readme.sh
set -euo pipefail
cd "$(dirname "$0")/.."
skrypt=$(awk '/^```sh$/ { w = 1; next } /^```$/ { w = 0; next } w' README.md)
[ -n "$skrypt" ] || { echo "readme.sh: w README nie ma bloków \`\`\`sh" >&2; exit 1; }
env -i HOME="$HOME" PATH="$PATH" TERM=dumb LANG=C.UTF-8 \
    ${KALENDARZ_WERROR:+KALENDARZ_WERROR="$KALENDARZ_WERROR"} \
    bash -euxo pipefail -c "$skrypt" </dev/null
