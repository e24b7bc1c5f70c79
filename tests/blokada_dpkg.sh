# shellcheck shell=bash
# Czy powtórzyć autopkgtest: nieudany (WYNIK różny od 0), a jego dziennik mówi,
# że dpkg przegrał o blokadę z innym apt lub dpkg na tej maszynie. Inny błąd
# powtórzony dałby tylko ten sam błąd później. Osobno, żeby test
# (osprzet.blokada_dpkg) mógł sprawdzić decyzję bez roota i bez autopkgtest.
# Użycie (bash): . tests/blokada_dpkg.sh; autopkgtest_ponowic WYNIK DZIENNIK
autopkgtest_ponowic() {
    [ "$1" -ne 0 ] && grep -qE 'dpkg frontend lock|/var/lib/dpkg/lock' "$2"
}
