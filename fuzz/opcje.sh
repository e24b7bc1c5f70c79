# Opcje libFuzzera wspólne dla krótkiego przebiegu z ctest (fuzz/krotki.sh)
# i dłuższego z ręki (fuzz/uruchom.sh): te same limity w obu.
OPCJE_LIBFUZZERA="-timeout=10 -rss_limit_mb=2048 -print_final_stats=1"
