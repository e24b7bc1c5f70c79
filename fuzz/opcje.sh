# Opcje libFuzzera wspólne dla krótkiego przebiegu z ctest (fuzz/krotki.sh)
# i dłuższego z ręki (fuzz/uruchom.sh). Limit czasu jednego wejścia każdy
# podaje sam: w teście to siatka na zawieszenie, z ręki wolne wejście to znalezisko.
OPCJE_LIBFUZZERA="-rss_limit_mb=2048 -print_final_stats=1"
