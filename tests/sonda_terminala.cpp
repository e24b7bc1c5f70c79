// Czy program tej architektury widzi terminal na wejściu: tcgetattr(0).
// Testy uruchamiają sondę tak jak program, więc pod tym samym emulatorem.
// Emulator starszy niż biblioteka C programu nie zna jej ioctl terminala
// (np. TCGETS2) i zwraca ENOSYS: program nie rozpozna wtedy terminala, a
// sprawdzeń, które na tym polegają, nie da się wykonać.
#include <cstdio>
#include <termios.h>

int main()
{
    termios atrybuty{};
    if (tcgetattr(0, &atrybuty) == 0)
        return 0;
    std::perror("tcgetattr");
    // Osobny wynik (testy znają go jako SONDA_BEZ_TERMINALA): sonda, której
    // emulator w ogóle nie uruchomił, to nie ten przypadek.
    return 3;
}
