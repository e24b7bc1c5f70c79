# shellcheck shell=sh
# Wspólne stałe skryptów w powłoce (testy i CI): jedno miejsce każdej.
# Użycie: . tests/wspolne.sh

# Na maszynie bywa równolegle inny apt lub dpkg: czekamy na blokadę, zamiast
# przerywać (apt-get -o "$APT_BLOKADA").
APT_BLOKADA=DPkg::Lock::Timeout=900
