# Przed project(): preset fuzz bez runtime libFuzzera i sanitizerów (pakiet
# libclang-rt-dev) kończyłby się długim błędem sprawdzania kompilatora.
# Tu jedna linia mówi, czego brakuje (spacja na początku: CMake jej nie łamie).
set(kompilator_fuzz "${CMAKE_CXX_COMPILER}")
if(kompilator_fuzz STREQUAL "")
    set(kompilator_fuzz clang++)
endif()
find_program(KALENDARZ_CLANG_FUZZ NAMES "${kompilator_fuzz}" NO_CACHE)
if(NOT KALENDARZ_CLANG_FUZZ)
    message(FATAL_ERROR " fuzzer: brak kompilatora ${kompilator_fuzz}; zainstaluj pakiet Debiana clang")
endif()
set(proba_fuzz "${CMAKE_BINARY_DIR}/CMakeFiles/proba_libfuzzera")
file(MAKE_DIRECTORY "${proba_fuzz}")
file(WRITE "${proba_fuzz}/proba.cpp" [=[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]=])
execute_process(
    COMMAND "${KALENDARZ_CLANG_FUZZ}" -fsanitize=fuzzer,address,undefined
        "${proba_fuzz}/proba.cpp" -o "${proba_fuzz}/proba"
    RESULT_VARIABLE wynik_fuzz OUTPUT_QUIET ERROR_VARIABLE bledy_fuzz)
if(NOT wynik_fuzz EQUAL 0)
    message(FATAL_ERROR " fuzzer: ${kompilator_fuzz} bez runtime libFuzzera i sanitizerów; zainstaluj pakiet Debiana libclang-rt-dev")
endif()
