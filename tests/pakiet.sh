#!/usr/bin/env bash
# Sprawdzenia pakietu Debiana, każde osobnym testem ctest (etykieta pakiet).
# „budowanie” robi pakiet źródłowy i binarny z eksportu git archive (tarball
# orig bez debian/, jak przy pierwszym wydaniu w Debianie) do KATALOG; reszta
# sprawdza to, co w nim leży. Pominięcie: wynik 77 i powód w jednej linii.
# Użycie: pakiet.sh budowanie|lintian|zawartosc|autopkgtest|reprotest|wybor_testow ŹRÓDŁA KATALOG
#         pakiet.sh wersja ŹRÓDŁA WERSJA_Z_PROJECT
set -euo pipefail
POMINIETY=77
krok=$1 zrodla=$(realpath "$2") katalog=$3
[ "$krok" = wersja ] || katalog=$(realpath -m "$katalog")

pomin() {
    echo "pominięte: $*"
    exit "$POMINIETY"
}
blad() {
    echo "BŁĄD: $*"
    exit 1
}

# Po nieudanym lub pominiętym budowaniu nie ma czego sprawdzać: ten sam powód.
wymagaj_pakietu() {
    [ ! -f "$katalog/pominiete" ] || pomin "$(cat "$katalog/pominiete")"
    [ -f "$katalog/zbudowany" ] || blad "brak zbudowanego pakietu w $katalog (nieudane budowanie)"
    changes=$(cat "$katalog/zbudowany")
    deb=$(ls "$katalog"/kalendarz_*.deb)
}

budowanie() {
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
    # użytkownika się nie zmieniają.
    indeks=$katalog/indeks
    cp "$(git -C "$zrodla" rev-parse --path-format=absolute --git-path index)" "$indeks"
    GIT_INDEX_FILE=$indeks git -C "$zrodla" add -A
    drzewo=$(GIT_INDEX_FILE=$indeks git -C "$zrodla" write-tree)
    rm -f "$indeks"
    wersja=$(dpkg-parsechangelog -l "$zrodla/debian/changelog" -S Version)
    upstream=${wersja%-*}
    git -C "$zrodla" archive --format=tar.gz --prefix="kalendarz-$upstream/" \
        -o "$katalog/kalendarz_$upstream.orig.tar.gz" "$drzewo" -- . ':(exclude)debian'
    tar -xzf "$katalog/kalendarz_$upstream.orig.tar.gz" -C "$katalog"
    git -C "$zrodla" archive "$drzewo" -- debian | tar -x -C "$katalog/kalendarz-$upstream"
    # Testy przeszły już w tym ctest; w pakiecie -Pnocheck, żeby testy nie
    # zagnieżdżały budowań i nie trwały dwa razy.
    start=$SECONDS
    (cd "$katalog/kalendarz-$upstream" &&
        DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -Pnocheck) >"$katalog/budowanie.log" 2>&1 ||
        { tail -n 40 "$katalog/budowanie.log"; blad "dpkg-buildpackage (cały dziennik: $katalog/budowanie.log)"; }
    echo "dpkg-buildpackage (źródłowy i binarny, nocheck): $((SECONDS - start)) s"
    architektura=$(dpkg-architecture -qDEB_HOST_ARCH)
    echo "$katalog/kalendarz_${wersja}_$architektura.changes" >"$katalog/zbudowany"
    ls "$katalog"
}

# Dozwolone znaczniki: pierwsze wydanie bez zgłoszenia ITP (numer błędu)
# i brak adresów publicznych (pole Homepage, plik watch).
# hardening-no-fortify-functions: program nie woła żadnej funkcji, którą
# FORTIFY_SOURCE podmienia (flagi sprawdza „zawartosc”).
DOZWOLONE='initial-upload-closes-no-bugs|no-homepage-field|debian-watch-file-is-missing|hardening-no-fortify-functions'

lintian_() {
    wymagaj_pakietu
    dozwolone=$DOZWOLONE
    # Standards-Version jest z Debiana 13; lintian z Debiana 12 zna tylko
    # starsze wydania Policy i tylko dlatego ostrzega.
    wersja_lintiana=$(dpkg-query -W -f='${Version}' lintian)
    if dpkg --compare-versions "$wersja_lintiana" lt 2.117; then dozwolone+='|newer-standards-version'; fi
    raport=$(lintian -I --pedantic --fail-on none "$changes" 2>&1)
    printf '%s\n' "$raport"
    znaczniki=$(grep -E '^[A-Z]: ' <<<"$raport" | grep -vE "^[A-Z]: kalendarz( source)?(: | \\(\\w+\\): )($dozwolone)( |\$)" || true)
    [ -z "$znaczniki" ] && return 0
    # Znaczniki przeczytaliśmy z lintianem Debiana 12 (2.116) i 13 (2.122).
    # Nowszy może dodać takie, których nikt jeszcze nie przeczytał (np. nowsza
    # Policy w Standards-Version): te tylko wypisujemy, dopóki ktoś ich nie
    # przeczyta i nie przesunie tu granicy albo nie dopisze do DOZWOLONE.
    if dpkg --compare-versions "$wersja_lintiana" ge 2.123~; then
        echo "UWAGA: lintian $wersja_lintiana, nowszy niż przeczytany; nieprzeczytane znaczniki: $znaczniki"
        return 0
    fi
    blad "znaczniki lintiana spoza dozwolonych: $znaczniki"
}

# sprawdz_utwardzenie i sprawdz_flagi: to samo co dla wydania z cmake.
# shellcheck source=tests/utwardzenie.sh
. "$(dirname "$0")/utwardzenie.sh"

zawartosc() {
    wymagaj_pakietu
    spis=$(dpkg-deb -c "$deb")
    for plik in usr/bin/kalendarz usr/share/man/man1/kalendarz.1.gz \
        usr/share/doc/kalendarz/copyright usr/share/doc/kalendarz/changelog.gz \
        usr/share/doc/kalendarz/changelog.Debian.gz \
        usr/share/applications/kalendarz.desktop usr/share/icons/hicolor/scalable/apps/kalendarz.svg \
        usr/share/icons/hicolor/{16x16,32x32,48x48}/apps/kalendarz.png; do
        grep -q " \./${plik//./\\.}\$" <<<"$spis" || blad "$deb: brak $plik"
    done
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
    # Lista zmian programu to NEWS.
    cmp <(zcat "$rozpakowany/usr/share/doc/kalendarz/changelog.gz") "$zrodla/NEWS" ||
        blad "changelog.gz to nie NEWS"
    program=$rozpakowany/usr/bin/kalendarz
    wynik=$(sprawdz_utwardzenie "$program" "$katalog") || blad "$wynik"
    # Jak po dh_strip: bez wersji kompilatorów w .comment.
    wynik=$(readelf -SW "$program")
    if grep -qE ' \.comment +' <<<"$wynik"; then blad "$program: z sekcją .comment"; fi
    # Flagi kompilacji każdego pliku z dziennika budowania.
    kompilacje=$(grep -E ' -c [^ ]*/src/[a-z_]+\.cpp$' "$katalog/budowanie.log" || true)
    [ "$(wc -l <<<"$kompilacje")" -ge 3 ] || blad "w dzienniku budowania brak kompilacji src/*.cpp: $kompilacje"
    wynik=$(sprawdz_flagi "$(dpkg-architecture -qDEB_HOST_GNU_CPU)" <<<"$kompilacje") || blad "$wynik"
    echo "zawartość, utwardzenie i flagi w porządku: $deb"
}

# autopkgtest z serwerem null instaluje pakiet w tym systemie: tylko w CI
# albo na wyraźne życzenie.
autopkgtest_() {
    wymagaj_pakietu
    [ "${CI:-}" = true ] || [ "${KALENDARZ_AUTOPKGTEST:-}" = 1 ] ||
        pomin "autopkgtest instaluje pakiet w tym systemie; tylko z CI=true albo KALENDARZ_AUTOPKGTEST=1"
    command -v autopkgtest >/dev/null || pomin "brak autopkgtest (pakiet autopkgtest)"
    [ "$(id -u)" -eq 0 ] || pomin "autopkgtest z serwerem null potrzebuje roota do instalacji pakietu"
    # Inni na tej maszynie też używają apt: czekamy na blokadę, zamiast przerywać,
    # także w apt wołanym przez autopkgtest.
    export APT_CONFIG=$katalog/apt.conf
    echo 'DPkg::Lock::Timeout "900";' >"$APT_CONFIG"
    start=$SECONDS
    # Pakiet instalujemy sami: autopkgtest z plikiem .changes robi z niego
    # repozytorium i apt-get update wszystkich źródeł (tu ponad 2 minuty).
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        --reinstall --allow-downgrades "$deb"
    [ "$(dpkg-query -W -f='${Version}' kalendarz)" = "$(dpkg-deb -f "$deb" Version)" ] ||
        blad "zainstalowany kalendarz to nie $deb"
    autopkgtest --no-built-binaries "${changes%_*}.dsc" -- null
    echo "autopkgtest: $((SECONDS - start)) s"
}

# Dwa budowania z różnicami, które działają w tym środowisku. Zawsze bez
# user_group: ta potrzebuje osobnego konta do budowania (user_group.available)
# i sudo, a konta na wspólnej maszynie nie zakładamy. Bez domain_host, gdy nie
# wolno utworzyć przestrzeni nazw UTS (unshare), bez fileordering, gdy nie ma
# disorderfs albo FUSE.
reprotest_() {
    wymagaj_pakietu
    command -v reprotest >/dev/null || pomin "brak reprotest (pakiet reprotest)"
    rozne=+all,-user_group
    # Nowszy reprotest zmienia nazwę komputera w przestrzeni nazw użytkownika,
    # a tej w chroot (np. w korzeniu CI) jądro nie pozwala utworzyć.
    if ! unshare --uts true 2>/dev/null || ! unshare --user --map-root-user --uts true 2>/dev/null; then
        rozne+=,-domain_host
    fi
    if ! command -v disorderfs >/dev/null || [ ! -c /dev/fuse ]; then rozne+=,-fileordering; fi
    wersja=$(dpkg-parsechangelog -l "$katalog"/kalendarz-*/debian/changelog -S Version)
    dsc=kalendarz_$wersja.dsc
    echo "różnice: $rozne"
    start=$SECONDS
    (cd "$katalog" && reprotest --verbosity 1 --no-diffoscope --vary="$rozne" \
        --source-pattern "$dsc kalendarz_${wersja%-*}.orig.tar.* kalendarz_$wersja.debian.tar.*" \
        -c "dpkg-source -x $dsc zrodla && cd zrodla && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage --no-sign -b -Pnocheck" \
        . '*.deb')
    echo "reprotest: $((SECONDS - start)) s"
}

# Które testy uruchamia budowanie pakietu (bez nocheck), a które nie: te
# z pulpitem (X) i te, które same budują pakiet. debian/rules wykonuje się
# naprawdę (dh build), ale na małym projekcie CMake z testami o etykietach
# tego programu, z których każdy tylko zapisuje, że ruszył; nocheck (opcja
# i profil) nie uruchamia żadnego i wyłącza testy w konfiguracji.
ETYKIETY_TESTOW='jednostkowe przebiegi rozmowy odpornosc instalacja utwardzenie fuzz zabezpieczenia pulpit pakiet zabezpieczenia;pulpit'
W_PAKIECIE='jednostkowe przebiegi rozmowy odpornosc instalacja utwardzenie fuzz zabezpieczenia'

wybor_testow() {
    wymagaj_pakietu
    local proba="$katalog/wybor-testow" przypadek nazwa srodowisko oczekiwane przelacznik etykiety numer
    local obj uruchomione
    # Nazwa, środowisko budowania, etykiety uruchomionych testów, KALENDARZ_TESTS.
    for przypadek in "zwykle||$W_PAKIECIE|" "opcja|DEB_BUILD_OPTIONS=nocheck||OFF" \
        "profil|DEB_BUILD_PROFILES=nocheck||OFF"; do
        IFS='|' read -r nazwa srodowisko oczekiwane przelacznik <<<"$przypadek"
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
            for etykiety in $ETYKIETY_TESTOW; do
                numer=$((numer + 1))
                echo "add_test(NAME t$numer COMMAND \${CMAKE_COMMAND} -E touch \${CMAKE_BINARY_DIR}/uruchomione/${etykiety//;/+})"
                echo "set_tests_properties(t$numer PROPERTIES LABELS \"$etykiety\")"
            done
        } >"$proba/CMakeLists.txt"
        # shellcheck disable=SC2086 # puste środowisko to brak słowa
        (cd "$proba" && env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES $srodowisko debian/rules build) \
            >"$proba.log" 2>&1 || { tail -n 30 "$proba.log"; blad "debian/rules build ($nazwa) na próbnym projekcie"; }
        obj=$(echo "$proba"/obj-*)
        uruchomione=$(find "$obj/uruchomione" -mindepth 1 -printf "%f\n" | sort | tr "\n" " ")
        [ "$uruchomione" = "$(tr ' ' '\n' <<<"$oczekiwane" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
            blad "budowanie pakietu ($nazwa) uruchomiło testy z etykietami: ${uruchomione:-żadne}; oczekiwane: ${oczekiwane:-żadne}"
        [ "$(cat "$obj/przelacznik")" = "$przelacznik" ] ||
            blad "budowanie pakietu ($nazwa): KALENDARZ_TESTS=$(cat "$obj/przelacznik"), oczekiwane: ${przelacznik:-(nie ustawione)}"
        echo "budowanie pakietu ($nazwa): testy z etykietami ${oczekiwane:-żadne}, KALENDARZ_TESTS=${przelacznik:-(nie ustawione)}"
    done
    rm -rf "$proba" "$proba.log"
}

# Wersja programu z project() (tu trzeci argument) jest wersją z pierwszego
# wpisu debian/changelog: inaczej pakiet 1.4.0 miałby stronę podręcznika 1.3.0.
wersja() {
    naglowek=$(head -n 1 "$zrodla/debian/changelog")
    [[ $naglowek =~ ^kalendarz\ \(([^\)-]+)-[^\)]+\)\  ]] || blad "debian/changelog: nieczytelny nagłówek: $naglowek"
    [ "${BASH_REMATCH[1]}" = "$katalog" ] ||
        blad "debian/changelog ma wersję ${BASH_REMATCH[1]}, a project() w CMakeLists.txt: $katalog"
    echo "wersja $katalog w project() i w debian/changelog"
}

case $krok in
    wersja) wersja ;;
    budowanie) budowanie ;;
    lintian) lintian_ ;;
    zawartosc) zawartosc ;;
    autopkgtest) autopkgtest_ ;;
    reprotest) reprotest_ ;;
    wybor_testow) wybor_testow ;;
    *) blad "nieznany krok $krok" ;;
esac
