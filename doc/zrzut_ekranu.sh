#!/bin/sh
# Prawdziwy przebieg kalendarza w terminalu tmux, odpowiedź po odpowiedzi,
# utrwalony jako doc/kalendarz.png. Potrzebne: tmux, python3-pil, fonts-dejavu-core.
# Użycie: doc/zrzut_ekranu.sh
set -eu
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target kalendarz >/dev/null

sesja=kalendarz-zrzut-$$
ekran=$(mktemp)
trap 'tmux kill-session -t "$sesja" 2>/dev/null || true; rm -f "$ekran"' EXIT
tmux new-session -d -s "$sesja" -x 80 -y 48 "env TERM=xterm-256color ./build/release/kalendarz"
tmux set-option -t "$sesja" remain-on-exit on >/dev/null

# Czeka, aż ostatnia niepusta linia ekranu skończy się pytaniem, i odpowiada.
odpowiedz() {
    pytanie=$1 odpowiedz=$2
    for _ in $(seq 100); do
        if tmux capture-pane -p -t "$sesja" | sed '/^ *$/d' | tail -n 1 |
            grep -qF -- "$pytanie"; then
            tmux send-keys -t "$sesja" -l -- "$odpowiedz"
            tmux send-keys -t "$sesja" Enter
            return
        fi
        sleep 0.1
    done
    echo "nie pojawiło się pytanie: $pytanie" >&2
    exit 1
}

odpowiedz "Nazwa wydarzenia:" "Spotkanie zespołu"
odpowiedz "Dzień:" "32"
odpowiedz "Dzień:" "5"
odpowiedz "Miesiąc:" "3"
odpowiedz "Rok:" "dwa tysiące"
odpowiedz "Rok:" "2025"
odpowiedz "Godzina:" "9"
odpowiedz "Minuta:" "30"
odpowiedz "(t/n):" "t"
odpowiedz "Nazwa wydarzenia:" "Obiad"
odpowiedz "Dzień:" "6"
odpowiedz "Miesiąc:" "3"
odpowiedz "Rok:" "2025"
odpowiedz "Godzina:" "13"
odpowiedz "Minuta:" "0"
odpowiedz "(t/n):" "n"
odpowiedz "kalendarza? (t/n):" "t"

for _ in $(seq 100); do
    tmux capture-pane -p -t "$sesja" | grep -qF "ENTER, aby" && break
    sleep 0.1
done
tmux capture-pane -p -e -t "$sesja" >"$ekran"
/usr/bin/python3 doc/renderuj_ekran.py "$ekran" doc/kalendarz.png
tmux send-keys -t "$sesja" Enter
echo "zapisano doc/kalendarz.png"
