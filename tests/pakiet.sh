#!/usr/bin/env bash
# Sprawdzenia pakietu Debiana, każde osobnym testem ctest (etykieta pakiet).
# „budowanie” robi pakiet źródłowy i binarny z archiwum wydania (archiwum.sh,
# bez debian/, jak przy pierwszym wydaniu w Debianie) do KATALOG; reszta
# sprawdza to, co w nim leży. Pominięcie: wynik POMINIETY (tests/wspolne.sh)
# i powód w jednej linii.
# Użycie: pakiet.sh --lista
#         pakiet.sh KROK ŹRÓDŁA KATALOG
set -euo pipefail
. "$(dirname "$0")/wspolne.sh"
krok=$1
[ "$krok" = --lista ] || { zrodla=$(realpath "$2") katalog=$(realpath -m "$3"); }

# Po nieudanym lub pominiętym budowaniu nie ma czego sprawdzać: ten sam powód.
wymagaj_pakietu() {
    [ ! -f "$katalog/pominiete" ] || pomin "$(cat "$katalog/pominiete")"
    [ -f "$katalog/zbudowany" ] || blad "brak zbudowanego pakietu w $katalog (nieudane budowanie)"
    changes=$(cat "$katalog/zbudowany")
    deb=$(ls "$katalog"/kalendarz_*.deb)
}

# Wersja pakietu z debian/changelog, czytana jak w tests/wydanie.py:
# [EPOKA:]UPSTREAM-REWIZJA. Nazwy plików są bez epoki, tarball orig ma UPSTREAM
# z przyrostkiem przepakowanych źródeł (+ds, ~ds), a archiwum wydania i jego
# katalog samą wersję wydania.
wersje() {
    wersja=$(dpkg-parsechangelog -l "$1" -S Version)
    bez_epoki=${wersja#*:}
    upstream=${bez_epoki%-*}
    wydanie=${upstream%%[+~]*}
}

krok_budowanie() {
    rm -rf "$katalog"
    mkdir -p "$katalog"
    local powod=""
    if ! wierzcholek=$(git -C "$zrodla" rev-parse --show-toplevel 2>/dev/null) ||
        [ "$(realpath "$wierzcholek")" != "$zrodla" ]; then
        powod="źródła nie są katalogiem roboczym git (pakiet powstaje z git archive)"
    else
        for program in dpkg-buildpackage dpkg-checkbuilddeps dh lintian; do
            command -v "$program" >/dev/null || { powod="brak $program (pakiety dpkg-dev, debhelper, lintian)"; break; }
        done
    fi
    if [ -z "$powod" ]; then
        zaleznosci=$(cd "$zrodla" && dpkg-checkbuilddeps -Pnocheck 2>&1) ||
            powod="brak zależności budowania: $(tr '\n' ' ' <<<"$zaleznosci")"
    fi
    if [ -n "$powod" ]; then
        echo "$powod" >"$katalog/pominiete"
        pomin "$powod"
    fi

    # Pakiet z tego, co jest w katalogu roboczym (także niezatwierdzone i nowe
    # pliki, bez ignorowanych), przez osobny indeks: ani gałąź, ani indeks
    # użytkownika się nie zmieniają. Archiwum wydania powstaje ze zmiany, nie
    # z drzewa (czasy plików to czas zmiany), więc zmiany w katalogu roboczym
    # idą do zmiany nad HEAD, z czasem i autorem HEAD: te same pliki dają tę
    # samą zmianę i te same bajty archiwum.
    indeks=$katalog/indeks
    cp "$(git -C "$zrodla" rev-parse --path-format=absolute --git-path index)" "$indeks"
    GIT_INDEX_FILE=$indeks git -C "$zrodla" add -A
    drzewo=$(GIT_INDEX_FILE=$indeks git -C "$zrodla" write-tree)
    rm -f "$indeks"
    zmiana=$(git -C "$zrodla" rev-parse HEAD)
    if [ "$drzewo" != "$(git -C "$zrodla" rev-parse "HEAD^{tree}")" ]; then
        naglowek() { git -C "$zrodla" log -1 --date=raw --format="$1" HEAD; }
        zmiana=$(GIT_AUTHOR_NAME=$(naglowek %an) GIT_AUTHOR_EMAIL=$(naglowek %ae) \
            GIT_AUTHOR_DATE=$(naglowek %ad) GIT_COMMITTER_NAME=$(naglowek %cn) \
            GIT_COMMITTER_EMAIL=$(naglowek %ce) GIT_COMMITTER_DATE=$(naglowek %cd) \
            git -C "$zrodla" commit-tree -p HEAD -m "katalog roboczy (pakiet.budowanie)" "$drzewo")
    fi
    echo "$zmiana" >"$katalog/zmiana"
    wersje "$zrodla/debian/changelog"
    # Tarball orig to archiwum wydania, bajt w bajt (sprawdza „archiwum”).
    archiwum=$(bash "$zrodla/archiwum.sh" "$zmiana" "$katalog")
    [ "$archiwum" = "$katalog/kalendarz-$wydanie.tar.gz" ] ||
        blad "archiwum.sh dał $archiwum, a debian/changelog ma wersję $wydanie"
    mv "$archiwum" "$katalog/kalendarz_$upstream.orig.tar.gz"
    tar -xzf "$katalog/kalendarz_$upstream.orig.tar.gz" -C "$katalog"
    git -C "$zrodla" -c tar.umask=0022 archive "$zmiana" -- debian | tar -x -C "$katalog/kalendarz-$wydanie"
    # Testy przeszły już w tym ctest; w pakiecie -Pnocheck, żeby testy nie
    # zagnieżdżały budowań i nie trwały dwa razy.
    start=$SECONDS
    (cd "$katalog/kalendarz-$wydanie" &&
        DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -Pnocheck) >"$katalog/budowanie.log" 2>&1 ||
        { tail -n 40 "$katalog/budowanie.log"; blad "dpkg-buildpackage (cały dziennik: $katalog/budowanie.log)"; }
    echo "dpkg-buildpackage (źródłowy i binarny, nocheck): $((SECONDS - start)) s"
    architektura=$(dpkg-architecture -qDEB_HOST_ARCH)
    echo "$katalog/kalendarz_${bez_epoki}_$architektura.changes" >"$katalog/zbudowany"
    ls "$katalog"
}

# Archiwum wydania jeszcze raz z tej samej zmiany, po budowaniu: te same bajty
# co tarball orig, z którego powstał pakiet (i który podaje .dsc), a czas
# każdego pliku to czas zmiany, nie chwila uruchomienia.
krok_archiwum() {
    wymagaj_pakietu
    zmiana=$(cat "$katalog/zmiana")
    orig=$(ls "$katalog"/kalendarz_*.orig.tar.gz)
    drugie=$(mktemp -d)
    trap 'rm -rf "$drugie"' EXIT
    ponownie=$(bash "$zrodla/archiwum.sh" "$zmiana" "$drugie")
    cmp "$orig" "$ponownie" || blad "archiwum.sh $zmiana dał inne bajty niż $orig"
    czas=$(git -C "$zrodla" log -1 --format=%ct "$zmiana")
    inne=$(python3 - "$orig" "$czas" <<'KONIEC'
import sys, tarfile
with tarfile.open(sys.argv[1]) as t:
    for p in t:
        if p.mtime != int(sys.argv[2]):
            print(p.name, p.mtime)
KONIEC
    )
    [ -z "$inne" ] || blad "w $orig czasy inne niż czas zmiany $czas: $(head -n 3 <<<"$inne")"
    suma=$(sha256sum "$orig")
    dsc=$(ls "$katalog"/kalendarz_*.dsc)
    grep -qxF " ${suma%% *} $(stat -c %s "$orig") ${orig##*/}" "$dsc" || blad "$dsc nie podaje $orig (${suma%% *})"
    echo "archiwum ze zmiany $zmiana: te same bajty dwa razy, czasy plików $czas, pakiet z niego"
    # Prawa jak z tar.umask 0022: porównanie dwóch przebiegów tego samego
    # skryptu nie zauważy, że pliki stały się zapisywalne dla grupy.
    bledne=$(python3 - "$orig" <<'KONIEC'
import stat, sys, tarfile
with tarfile.open(sys.argv[1]) as t:
    czlonki = t.getmembers()
if not czlonki:
    print("archiwum bez plików")
for p in czlonki:
    # Prawa dowiązania nic nie znaczą.
    if p.issym():
        continue
    dobre = (0o755,) if p.isdir() else (0o644, 0o755) if p.isfile() else ()
    if p.mode not in dobre or p.mode & 0o022:
        print(p.name, oct(p.mode), stat.filemode(p.mode))
KONIEC
    )
    [ -z "$bledne" ] || blad "w $orig prawa inne niż 0644, 0755 (pliki) i 0755 (katalogi): $(head -n 3 <<<"$bledne")"
    echo "prawa w $orig: pliki 0644 albo 0755, katalogi 0755"
    archiwum_argumenty "$zmiana"
}

# archiwum.sh z każdym rodzajem argumentu, w tymczasowym klonie ze znacznikami
# i wpisami WYDANIA zrobionymi tylko tam: nad ZMIANĄ stare wydanie 0.0.1
# i HEAD z wersją 0.0.2, która jeszcze nie ma wpisu (wydanie w toku).
archiwum_argumenty() {
    local klon przypadek opis argument oczekiwany wynik wyjscie
    klon=$drugie/klon
    # -s: ZMIANA bywa commitem, którego żadna gałąź nie pokazuje (pakiet.budowanie).
    git clone -q -s --no-checkout "$zrodla" "$klon"
    w_klonie() {
        GIT_AUTHOR_NAME=archiwum GIT_AUTHOR_EMAIL=archiwum@invalid GIT_AUTHOR_DATE='1800000000 +0000' \
            GIT_COMMITTER_NAME=archiwum GIT_COMMITTER_EMAIL=archiwum@invalid \
            GIT_COMMITTER_DATE='1800000000 +0000' git -C "$klon" "$@"
    }
    wersja_projektu() { sed -i "s/^\( *VERSION \)[0-9]*\.[0-9]*\.[0-9]*$/\1$1/" "$klon/CMakeLists.txt"; }
    w_klonie checkout -q --detach "$1"
    wersja_projektu 0.0.1
    w_klonie commit -q -a -m "wydanie 0.0.1"
    local stare nowe
    stare=$(w_klonie rev-parse HEAD)
    wersja_projektu 0.0.2
    printf '0.0.1 %s\n0.0.4 %s\n' "$stare" "$stare" >>"$klon/WYDANIA"
    w_klonie commit -q -a -m "0.0.2 w toku"
    # shellcheck disable=SC2034 # czytane przez ${!przypadek}
    nowe=$(w_klonie rev-parse HEAD)
    w_klonie tag -a v0.0.1 -m "kalendarz 0.0.1" "$stare"
    w_klonie tag v9.9.9 "$stare"
    for przypadek in stare nowe; do
        mkdir "$drugie/$przypadek"
        bash "$klon/archiwum.sh" "${!przypadek}" "$drugie/$przypadek" >/dev/null
    done
    # Opis | argument | commit, z którego ma być archiwum („-”: odmowa).
    while IFS='|' read -r opis argument oczekiwany; do
        rm -rf "$drugie/wynik"
        mkdir "$drugie/wynik"
        wynik=0
        wyjscie=$(cd "$drugie/wynik" && bash "$klon/archiwum.sh" ${argument:+"$argument"} 2>&1) || wynik=$?
        if [ "$oczekiwany" = - ]; then
            [ "$wynik" -ne 0 ] || blad "archiwum.sh ${argument:-(bez argumentu)}: przyjęty, a to $opis"
            [ -z "$(ls -A "$drugie/wynik")" ] || blad "archiwum.sh ${argument:-(bez argumentu)}: odmówił, ale zostawił $(ls -A "$drugie/wynik")"
            echo "$opis (${argument:-bez argumentu}): odmowa: ${wyjscie##*$'\n'}"
        else
            [ "$wynik" -eq 0 ] || blad "archiwum.sh ${argument:-(bez argumentu)} ($opis): wynik $wynik: $wyjscie"
            cmp "$drugie/wynik/"* "$drugie/$oczekiwany/"* ||
                blad "archiwum.sh ${argument:-(bez argumentu)} ($opis): inne archiwum niż z commitu $oczekiwany"
            [ "$(basename "$drugie/wynik/"*)" = "$(basename "$drugie/$oczekiwany/"*)" ] ||
                blad "archiwum.sh ${argument:-(bez argumentu)} ($opis): inna nazwa niż z commitu $oczekiwany"
            echo "$opis (${argument:-bez argumentu}): te same bajty co z commitu $oczekiwany"
        fi
    done <<'KONIEC'
znacznik wydania|v0.0.1|stare
znacznik na commicie innej wersji|v9.9.9|-
bez argumentu, czyli HEAD||nowe
wersja z WYDANIA|0.0.1|stare
wersja HEAD, jeszcze bez wpisu|0.0.2|nowe
wersja bez wpisu i inna niż HEAD|0.0.3|-
wpis WYDANIA na commicie innej wersji|0.0.4|-
KONIEC
}

# Dozwolone znaczniki, każdy z powodem, podaje wysylka.sh znaczniki (ta sama
# lista idzie w kroku wysyłki). UNRELEASED w debian/changelog nie daje
# znacznika przy niepodpisanym .changes z tą samą dystrybucją:
# unreleased-changes jest tylko przy innej dystrybucji w .changes,
# a unreleased-changelog-distribution tylko przy podpisanym (lintian 2.116
# i 2.143); oba słusznie zatrzymałyby taki pakiet, więc nie są dozwolone.
krok_lintian() {
    wymagaj_pakietu
    local dozwolone=() wynik=0 plik znane
    mapfile -t dozwolone < <(sh "$zrodla/wysylka.sh" znaczniki "$katalog"/kalendarz-*/debian)
    [ "${#dozwolone[@]}" -gt 0 ] || blad "wysylka.sh znaczniki nie podał żadnego znacznika"
    # Standards-Version to Policy niestabilnego, do którego idzie nowy pakiet;
    # lintian, który tej Policy nie zna (z Debiana 12 i 13), ostrzega tylko
    # dlatego.
    polityka=$(sed -n 's/^Standards-Version: *//p' "$zrodla/debian/control")
    if ! python3 - "$polityka" <<'KONIEC'; then dozwolone+=(newer-standards-version); fi
import json, sys
wydania = json.load(open("/usr/share/lintian/data/debian-policy/releases.json"))["releases"]
sys.exit(0 if any((w["version"] + ".").startswith(sys.argv[1] + ".") for w in wydania) else 1)
KONIEC
    # lintian, któremu nie ma czego sprawdzić, też kończy z wynikiem 0: .changes
    # ma podawać .dsc i .deb, które leżą obok.
    [ -s "$changes" ] || blad "brak $changes: lintian nie miałby czego sprawdzić"
    for plik in "${changes%_*}.dsc" "$deb"; do
        grep -qE " ${plik##*/}\$" "$changes" || blad "$changes nie podaje ${plik##*/}"
        [ -s "$plik" ] || blad "brak $plik, który podaje $changes"
    done
    wersja_lintiana=$(dpkg-query -W -f='${Version}' lintian)
    # Znacznik, którego ten lintian nie zna, w --suppress-tags to jego błąd:
    # pomijamy tylko znane (lista nazw, po jednej w linii).
    znane=$(lintian-explain-tags --list-tags)
    [ -n "$znane" ] || blad "lintian-explain-tags --list-tags nie podał żadnego znacznika"
    local pomijane=() znacznik
    for znacznik in "${dozwolone[@]}"; do
        if grep -qxF "$znacznik" <<<"$znane"; then pomijane+=("$znacznik"); fi
    done
    # Wynik lintiana: 0 bez znaczników spoza dozwolonych, 2 ze znacznikiem
    # któregokolwiek poziomu (--fail-on), 1 przy błędzie samego lintiana.
    lintian -I -E --pedantic --fail-on error,warning,info,pedantic,experimental \
        --suppress-tags "$(IFS=,; echo "${pomijane[*]}")" "$changes" || wynik=$?
    case $wynik in
        0) echo "lintian $wersja_lintiana: bez znaczników poza dozwolonymi: ${pomijane[*]}"; return 0 ;;
        2) ;;
        *) blad "lintian $wersja_lintiana: wynik $wynik (błąd lintiana)" ;;
    esac
    # Znaczniki przeczytaliśmy z lintianem Debiana 12 (2.116), 13 (2.122)
    # i niestabilnego (2.143). Nowszy może dodać takie, których nikt jeszcze nie
    # przeczytał: te tylko wypisujemy (wyżej), dopóki ktoś ich nie przeczyta
    # i nie przesunie tu granicy albo nie dopisze do DOZWOLONE.
    if dpkg --compare-versions "$wersja_lintiana" ge 2.144~; then
        echo "UWAGA: lintian $wersja_lintiana, nowszy niż przeczytany: znaczniki wyżej spoza dozwolonych"
        return 0
    fi
    blad "lintian $wersja_lintiana: znaczniki wyżej spoza dozwolonych (${pomijane[*]})"
}

# sprawdz_utwardzenie i sprawdz_flagi: to samo co dla wydania z cmake.
# shellcheck source=tests/utwardzenie.sh
. "$(dirname "$0")/utwardzenie.sh"

krok_zawartosc() {
    wymagaj_pakietu
    # Pliki pakietu to dokładnie to, co kładzie cmake --install tego budowania
    # (spis w katalogu budowania; ścieżki bez DESTDIR), po zmianach
    # z debian/rules i debhelpera: strona podręcznika skompresowana, NEWS
    # i LICENSE jako changelog.gz i copyright, do tego changelog.Debian.gz.
    spis_instalacji=$(ls "$katalog"/kalendarz-*/obj-*/install_manifest.txt) ||
        blad "brak spisu instalacji w katalogu budowania pakietu"
    oczekiwane=$(sed -e 's|^/||' -e 's|\(/man/man[1-9]/.*\)$|\1.gz|' "$spis_instalacji" |
        grep -vxE 'usr/share/doc/kalendarz/(NEWS|LICENSE)'
        printf '%s\n' usr/share/doc/kalendarz/{copyright,changelog.gz,changelog.Debian.gz})
    grep -qx usr/bin/kalendarz <<<"$oczekiwane" || blad "$spis_instalacji bez usr/bin/kalendarz: $oczekiwane"
    # Same nazwy plików (tar -t; katalogi kończą się „/”), nie spis dpkg-deb -c
    # w układzie tar -v.
    spis=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./\(.*[^/]\)$|\1|p')
    [ -n "$spis" ] || blad "$deb: pusty spis plików"
    roznica=$(diff <(sort <<<"$oczekiwane") <(sort <<<"$spis")) ||
        blad "$deb: pliki inne niż z cmake --install (< brak w pakiecie, > nadmiar): $(tr '\n' ' ' <<<"$roznica")"
    [ "$(dpkg-deb -f "$deb" Section)" = utils ] || blad "$deb: sekcja inna niż utils"
    # Bez skryptów opiekuna: bazę wpisów menu i pamięć ikon odświeżają triggery.
    sterowanie=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
    skrypty=$(grep -vxE '\./|\./control|\./md5sums' <<<"$sterowanie" || true)
    [ -z "$skrypty" ] || blad "$deb: skrypty opiekuna: $skrypty"
    # ${shlibs:Depends} z dh_shlibdeps: biblioteka standardowa C++ w zależnościach.
    zaleznosci=$(dpkg-deb -f "$deb" Depends)
    grep -q 'libstdc++6' <<<"$zaleznosci" || blad "$deb: Depends bez libstdc++6: $zaleznosci"
    rozpakowany=$(mktemp -d)
    trap 'rm -rf "$rozpakowany"' EXIT
    dpkg-deb -x "$deb" "$rozpakowany"
    # W pakiecie tylko ostateczny tekst: debian/changelog bez komentarzy dla
    # wysyłającego (dpkg pomija je w .changes, ale nie w pakiecie).
    if zgrep -q '^#' "$rozpakowany/usr/share/doc/kalendarz/changelog.Debian.gz"; then
        blad "changelog.Debian.gz z komentarzem: $(zgrep -m 1 '^#' "$rozpakowany/usr/share/doc/kalendarz/changelog.Debian.gz")"
    fi
    # Lista zmian programu to NEWS.
    cmp <(zcat "$rozpakowany/usr/share/doc/kalendarz/changelog.gz") "$zrodla/NEWS" ||
        blad "changelog.gz to nie NEWS"
    program=$rozpakowany/usr/bin/kalendarz
    wynik=$(sprawdz_utwardzenie "$program" "$katalog") || blad "$wynik"
    # Jak po dh_strip: bez wersji kompilatorów w .comment.
    wynik=$(readelf -SW "$program")
    # Spis sekcji bez .text to nie spis: wtedy brak .comment niczego nie dowodzi.
    grep -qE ' \.text +' <<<"$wynik" || blad "$program: readelf nie podał sekcji: $wynik"
    if grep -qE ' \.comment +' <<<"$wynik"; then blad "$program: z sekcją .comment"; fi
    # Flagi kompilacji każdego pliku z dziennika budowania.
    kompilacje=$(grep -E ' -c [^ ]*/src/[a-z_]+\.cpp$' "$katalog/budowanie.log" || true)
    [ "$(wc -l <<<"$kompilacje")" -ge 3 ] || blad "w dzienniku budowania brak kompilacji src/*.cpp: $kompilacje"
    wynik=$(sprawdz_flagi "$(dpkg-architecture -qDEB_HOST_GNU_CPU)" <<<"$kompilacje") || blad "$wynik"
    echo "zawartość, utwardzenie i flagi w porządku: $deb"
}

# Flagi utwardzenia, które debian/rules daje na architekturach, gdzie dpkg 1.22
# ma cechy stackclash i branch. Na Debianie 12 (dpkg 1.21) dopisuje je blok
# w debian/rules, na nowszych dpkg; wynik musi być ten sam. Bez budowania:
# dpkg-buildflags wywołany w środowisku debian/rules każdej architektury.
krok_flagi() {
    command -v dpkg-buildflags >/dev/null || pomin "brak dpkg-buildflags (pakiet dpkg-dev)"
    local architektura oczekiwane flaga wynik
    while read -r architektura oczekiwane; do
        wynik=$(cd "$zrodla" && dpkg-architecture -a"$architektura" -c make -s -f debian/rules \
            --eval 'pokaz_flagi: ; @echo $$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)' \
            pokaz_flagi 2>/dev/null) ||
            blad "$architektura: make -f debian/rules nie podał flag"
        for flaga in $oczekiwane; do
            [[ " $wynik " == *" $flaga "* ]] || blad "$architektura: bez $flaga: $wynik"
        done
        echo "$architektura: $oczekiwane"
    done <<'KONIEC'
amd64 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection
arm64 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -mbranch-protection=standard
armhf -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
KONIEC
}

# autopkgtest z serwerem null instaluje pakiet w tym systemie: tylko w CI
# albo na wyraźne życzenie.
krok_autopkgtest() {
    wymagaj_pakietu
    [ "${CI:-}" = true ] || [ "${KALENDARZ_AUTOPKGTEST:-}" = 1 ] ||
        pomin "autopkgtest instaluje pakiet w tym systemie; tylko z CI=true albo KALENDARZ_AUTOPKGTEST=1"
    command -v autopkgtest >/dev/null || pomin "brak autopkgtest (pakiet autopkgtest)"
    [ "$(id -u)" -eq 0 ] || pomin "autopkgtest z serwerem null potrzebuje roota do instalacji pakietu"
    # Inni na tej maszynie też używają apt i dpkg: apt (tu i w autopkgtest)
    # czeka na blokadę sam. autopkgtest woła też dpkg --unpack wprost, a dpkg
    # nie czeka: gdy przegra o blokadę, czekamy, aż dpkg ją zwolni (ta sama
    # blokada fcntl, którą bierze dpkg), i uruchamiamy go jeszcze raz.
    export APT_CONFIG=$katalog/apt.conf
    echo "${APT_BLOKADA%%=*} \"${APT_BLOKADA#*=}\";" >"$APT_CONFIG"
    start=$SECONDS
    # Pakiet instalujemy sami: autopkgtest z plikiem .changes robi z niego
    # repozytorium i apt-get update wszystkich źródeł (tu ponad 2 minuty).
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        --reinstall --allow-downgrades "$deb"
    [ "$(dpkg-query -W -f='${Version}' kalendarz)" = "$(dpkg-deb -f "$deb" Version)" ] ||
        blad "zainstalowany kalendarz to nie $deb"
    # Wyniki każdego testu: $katalog/autopkgtest/summary i NAZWA-stdout, -stderr.
    # Decyzja o powtórzeniu jest osobno, sprawdzana na znanych dziennikach.
    # shellcheck source=tests/blokada_dpkg.sh
    . "$zrodla/tests/blokada_dpkg.sh"
    # Własne limity autopkgtest (krótkie operacje na testbedzie domyślnie 100 s)
    # z jednej siatki testów: na zajętej maszynie apt bywa wolniejszy.
    local proba wynik=0 limit=${KALENDARZ_LIMIT_S:-3600}
    for proba in 1 2 3 4 5; do
        rm -rf "$katalog/autopkgtest"
        wynik=0
        autopkgtest --timeout-short="$limit" --timeout-copy="$limit" --timeout-install="$limit" \
            --no-built-binaries -o "$katalog/autopkgtest" "${changes%_*}.dsc" -- null 2>&1 |
            tee "$katalog/autopkgtest.log" || wynik=$?
        autopkgtest_ponowic "$wynik" "$katalog/autopkgtest.log" || break
        echo "autopkgtest: dpkg przegrał o blokadę (próba $proba); czekam na jej zwolnienie"
        python3 -c 'import fcntl, sys; fcntl.lockf(open(sys.argv[1], "a"), fcntl.LOCK_EX)' \
            /var/lib/dpkg/lock-frontend
    done
    echo "--- autopkgtest, wyniki testów ($katalog/autopkgtest/summary):"
    cat "$katalog/autopkgtest/summary" 2>/dev/null || true
    [ "$wynik" -eq 0 ] || blad "autopkgtest: wynik $wynik"
    echo "autopkgtest: $((SECONDS - start)) s"
}

# Dwa budowania z testami i z różnicami, które działają w tym środowisku. Zawsze bez
# user_group: ta potrzebuje osobnego konta do budowania (user_group.available)
# i sudo, a konta na wspólnej maszynie nie zakładamy. Bez domain_host, gdy nie
# wolno utworzyć przestrzeni nazw UTS (unshare), bez fileordering, gdy nie ma
# disorderfs albo FUSE dla tego użytkownika.
krok_reprotest() {
    wymagaj_pakietu
    command -v reprotest >/dev/null || pomin "brak reprotest (pakiet reprotest)"
    zaleznosci=$(cd "$zrodla" && dpkg-checkbuilddeps 2>&1) ||
        pomin "brak zależności budowania z testami: $(tr '\n' ' ' <<<"$zaleznosci")"
    rozne=+all,-user_group
    # Nowszy reprotest zmienia nazwę komputera w przestrzeni nazw użytkownika,
    # a tej w chroot (np. w korzeniu CI) jądro nie pozwala utworzyć.
    if ! unshare --uts true 2>/dev/null || ! unshare --user --map-root-user --uts true 2>/dev/null; then
        rozne+=,-domain_host
    fi
    # /dev/fuse bywa tylko dla roota (np. 0600 w kontenerze).
    if ! command -v disorderfs >/dev/null || ! [ -c /dev/fuse ] || ! [ -r /dev/fuse ] || ! [ -w /dev/fuse ]; then
        rozne+=,-fileordering
    fi
    wersje "$katalog"/kalendarz-*/debian/changelog
    dsc=kalendarz_$bez_epoki.dsc
    # Z testami, jak budowanie w Debianie: drugie budowanie ma zegar przesunięty
    # (libfaketime w LD_PRELOAD), inne locale, strefę, HOME i ścieżkę, a testy
    # mają przejść i tam. Budowanie kontrolne na połowie rdzeni zamiast na
    # jednym (num_cpus i tak się różni), bo testy na jednym trwają długo.
    rdzenie=$(( ($(nproc) + 1) / 2 ))
    echo "różnice: $rozne; budowanie kontrolne na $rdzenie rdzeniach"
    start=$SECONDS
    # Przyczyna błędu ginie w długim wyjściu reprotest (dwa budowania, potem
    # ślad Pythona z całym jego skryptem): ostatnie linie przed śladem jeszcze
    # raz na końcu.
    (cd "$katalog" && reprotest --verbosity 1 --no-diffoscope --vary="$rozne" --min-cpus="$rdzenie" \
        --source-pattern "$dsc kalendarz_$upstream.orig.tar.* kalendarz_$bez_epoki.debian.tar.*" \
        -c "dpkg-source -x $dsc zrodla && cd zrodla && dpkg-buildpackage --no-sign -b" \
        . '*.deb') 2>&1 | tee "$katalog/reprotest.log" ||
        blad "reprotest: $(sed '/^Traceback /,$d' "$katalog/reprotest.log" | tail -n 6 | cut -c1-200 | tr '\n' ' ')"
    echo "reprotest: $((SECONDS - start)) s"
}

# Które testy uruchamia budowanie pakietu (bez nocheck), a które nie: te
# z pulpitem (X) i te, które same budują pakiet. debian/rules wykonuje się
# naprawdę (dh build), ale na małym projekcie CMake z testami o etykietach
# tego programu, z których każdy tylko zapisuje, że ruszył, i z jakim
# KALENDARZ_WSZYSTKO_ZAINSTALOWANE; nocheck (opcja i profil) nie uruchamia
# żadnego i wyłącza testy w konfiguracji, a bez nocheck testy są wymagane
# (KALENDARZ_TESTS=ON) i budowanie bez żadnego testu się nie udaje.
W_PAKIECIE='jednostkowe przebiegi rozmowy odpornosc instalacja utwardzenie dokumentacja wydanie fuzz zabezpieczenia'
ETYKIETY_TESTOW="$W_PAKIECIE pulpit pakiet zabezpieczenia;pulpit"

krok_wybor_testow() {
    wymagaj_pakietu
    local proba="$katalog/wybor-testow" przypadek nazwa srodowisko w_projekcie oczekiwane przelacznik udane
    local etykiety numer obj uruchomione wynik
    # Nazwa, środowisko budowania, etykiety testów próbnego projektu, etykiety
    # uruchomionych, KALENDARZ_TESTS, czy budowanie ma się udać.
    for przypadek in "zwykle||$ETYKIETY_TESTOW|$W_PAKIECIE|ON|tak" \
        "opcja|DEB_BUILD_OPTIONS=nocheck|$ETYKIETY_TESTOW||OFF|tak" \
        "profil|DEB_BUILD_PROFILES=nocheck|$ETYKIETY_TESTOW||OFF|tak" \
        "bez testów w projekcie||||ON|nie"; do
        IFS='|' read -r nazwa srodowisko w_projekcie oczekiwane przelacznik udane <<<"$przypadek"
        rm -rf "$proba"
        mkdir -p "$proba"
        cp -r "$katalog"/kalendarz-*/debian "$proba/"
        {
            echo 'cmake_minimum_required(VERSION 3.25)'
            echo 'project(wybor_testow NONE)'
            echo 'file(WRITE ${CMAKE_BINARY_DIR}/przelacznik "${KALENDARZ_TESTS}")'
            echo 'file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/uruchomione)'
            echo 'enable_testing()'
            numer=0
            for etykiety in $w_projekcie; do
                numer=$((numer + 1))
                echo "add_test(NAME t$numer COMMAND sh -c \"echo \\\"\$KALENDARZ_WSZYSTKO_ZAINSTALOWANE\\\" >\\\"\$0\\\"\" \${CMAKE_BINARY_DIR}/uruchomione/${etykiety//;/+})"
                echo "set_tests_properties(t$numer PROPERTIES LABELS \"$etykiety\")"
            done
        } >"$proba/CMakeLists.txt"
        wynik=0
        # shellcheck disable=SC2086 # puste środowisko to brak słowa
        (cd "$proba" && env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES -u KALENDARZ_WSZYSTKO_ZAINSTALOWANE \
            $srodowisko debian/rules build) >"$proba.log" 2>&1 || wynik=$?
        if [ "$udane" = nie ]; then
            [ "$wynik" -ne 0 ] || blad "budowanie pakietu ($nazwa) udało się, choć nie uruchomiło żadnego testu"
            echo "budowanie pakietu ($nazwa): nieudane, jak trzeba"
            continue
        fi
        [ "$wynik" -eq 0 ] || { tail -n 30 "$proba.log"; blad "debian/rules build ($nazwa) na próbnym projekcie"; }
        obj=$(echo "$proba"/obj-*)
        uruchomione=$(find "$obj/uruchomione" -mindepth 1 -printf "%f\n" | sort | tr "\n" " ")
        [ "$uruchomione" = "$(tr ' ' '\n' <<<"$oczekiwane" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
            blad "budowanie pakietu ($nazwa) uruchomiło testy z etykietami: ${uruchomione:-żadne}; oczekiwane: ${oczekiwane:-żadne}"
        for etykiety in $uruchomione; do
            [ "$(cat "$obj/uruchomione/$etykiety")" = 1 ] ||
                blad "budowanie pakietu ($nazwa): test $etykiety bez KALENDARZ_WSZYSTKO_ZAINSTALOWANE=1"
        done
        [ "$(cat "$obj/przelacznik")" = "$przelacznik" ] ||
            blad "budowanie pakietu ($nazwa): KALENDARZ_TESTS=$(cat "$obj/przelacznik"), oczekiwane: $przelacznik"
        echo "budowanie pakietu ($nazwa): testy z etykietami ${oczekiwane:-żadne}, KALENDARZ_TESTS=$przelacznik"
    done
    rm -rf "$proba" "$proba.log"
}

# Krok to funkcja krok_NAZWA. Sprawdzenia zbudowanego pakietu (--lista; test
# pakiet.NAZWA każde) to wszystkie poza budowaniem i flagami, które
# tests/CMakeLists.txt rejestruje osobno: budowanie je przygotowuje, a flagi
# nie potrzebują pakietu.
if [ "$krok" = --lista ]; then
    declare -F | sed -n 's/^declare -f krok_//p' | grep -vxE 'budowanie|flagi'
    exit 0
fi
declare -F "krok_$krok" >/dev/null || blad "nieznany krok $krok"
"krok_$krok"
