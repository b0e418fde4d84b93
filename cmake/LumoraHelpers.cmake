# lumora_add_test(NAME name SOURCES ... [LIBS ...] LABELS label... [WHOLE_STACKS])
# One GoogleTest executable; its cases become CTest tests at test time, so a
# long discovery never slows the build and `ctest -L <label>` picks a subset.
# WHOLE_STACKS: under AddressSanitizer the program records whole allocation stacks, which
# leak suppressions need for libraries that leak below frames without frame pointers
# (libvlc's plugins, Qt's per-thread data; see tests/sanitizers/lsan.supp). It makes every
# allocation several times slower, so only programs that load those libraries ask for it.
function(lumora_add_test)
  cmake_parse_arguments(T "WHOLE_STACKS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LUMORA_TEST_BIN_DIR})
  # The code under test comes from the libraries, built at the build's level; optimising the
  # test programs' own code only made them compile twice as long.
  target_compile_options(${T_NAME} PRIVATE -O0)
  target_link_libraries(${T_NAME} PRIVATE lumora_test_support ${T_LIBS} GTest::gtest GTest::gtest_main)
  list(LENGTH T_LABELS label_count)
  if(NOT label_count EQUAL 1)
    message(FATAL_ERROR "${T_NAME}: give exactly one label")
  endif()
  # Test-time discovery flattens list-valued properties, so the environment travels
  # through `cmake -E env`, which runs both the discovery and every test case.
  set(emulator "${CMAKE_COMMAND};-E;env;LUMORA_BIN_DIR=${LUMORA_BIN_DIR};${T_ENV}")
  if(T_WHOLE_STACKS AND LUMORA_SANITIZE MATCHES "address")
    # Appended, so the options a developer set stay in force.
    set(emulator "/bin/sh;-c;ASAN_OPTIONS=\"\$ASAN_OPTIONS:fast_unwind_on_malloc=0\" exec \"\$@\";sh;${emulator}")
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT})
endfunction()

# lumora_add_fuzzer(NAME name SOURCES ... [LIBS ...]): built only with -DLUMORA_FUZZ=ON.
function(lumora_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT LUMORA_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY LUMORA_FUZZERS ${F_NAME})
endfunction()

# lumora_add_bench(NAME name SOURCES ... [LIBS ...]): a Google Benchmark program in build/bench.
function(lumora_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# lumora_no_undefined(target): a shared library must resolve every symbol at link time, so a
# missing export shows at build time rather than at load. Not in sanitized builds: clang
# links its sanitizer runtimes into programs only, leaving them unresolved in libraries.
function(lumora_no_undefined target)
  if(NOT LUMORA_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
