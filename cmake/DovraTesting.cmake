# Helpers shared by the test folders: one call registers a GoogleTest program with CTest.
find_package(GTest QUIET)
include(GoogleTest)

# dovra_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <VAR=value...>])
# ENVIRONMENT adds variables to the tests' environment (after the sanitizer options).
function(dovra_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  dovra_target_warnings(${name})
  set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  foreach(var IN LISTS ARG_ENVIRONMENT)
    string(APPEND env ";${var}")
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}")
endfunction()

# dovra_program_paths(<target> <MACRO> <program> [<MACRO> <program>...])
# For tests and benchmarks that run the project's programs: <target> is compiled with each
# MACRO defined as the quoted path of the program's file, and the programs are built first.
function(dovra_program_paths target)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs macro program)
    target_compile_definitions(${target} PRIVATE "${macro}=\"$<TARGET_FILE:${program}>\"")
    add_dependencies(${target} ${program})
  endwhile()
endfunction()
