# The Windows build's tests, run under Wine (CMAKE_CROSSCOMPILING_EMULATOR): the engine, text
# and table tests built with MinGW, with GoogleTest from Debian's source. The tests that start
# kestrome-convert are POSIX programs; tests/windows/cli_under_wine.sh runs the Linux build of
# them against kestrome-convert.exe instead.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS core/*.cpp)
list(FILTER CORE_TEST_SOURCES EXCLUDE REGEX
     "/(cli|describe|short_errors|table_output|proj_crosscheck|same_datum)_test\\.cpp$")
add_executable(kestrome_core_tests ${CORE_TEST_SOURCES})
target_link_libraries(kestrome_core_tests PRIVATE kestrome_core kestrome_adjust GTest::gtest_main
                      quadmath)
target_link_options(kestrome_core_tests PRIVATE -static)
target_compile_definitions(kestrome_core_tests PRIVATE
  KESTROME_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
# One process: Wine starts slowly, and the tests are many.
add_test(NAME kestrome_core_tests COMMAND kestrome_core_tests --gtest_brief=1)
