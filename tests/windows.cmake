# The Windows build's tests, run under Wine (CMAKE_CROSSCOMPILING_EMULATOR): the engine, text
# and table tests built with MinGW, with GoogleTest from Debian's source. The tests that start
# kestrome-convert are POSIX programs; tests/windows/cli_under_wine.sh runs the Linux build of
# them against kestrome-convert.exe instead.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS core/*.cpp)
list(FILTER CORE_TEST_SOURCES EXCLUDE REGEX
     "/(cli|describe|jobs|short_errors|table_output|proj_crosscheck|same_datum|utm_xyz|datum_registry_proj)_test\\.cpp$")
add_executable(kestrome_core_tests ${CORE_TEST_SOURCES})
target_link_libraries(kestrome_core_tests PRIVATE kestrome_core kestrome_adjust GTest::gtest_main
                      quadmath)
target_link_options(kestrome_core_tests PRIVATE -static)
target_compile_definitions(kestrome_core_tests PRIVATE
  KESTROME_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
  KESTROME_WINDOWS_CONVERT=L"Z:$<TARGET_FILE:kestrome-convert>")
add_dependencies(kestrome_core_tests kestrome-convert)
# One process: Wine starts slowly, and the tests are many.
add_test(NAME kestrome_core_tests COMMAND kestrome_core_tests --gtest_brief=1)

# Window tests: one Qt Test executable per file, as on Linux, with the windows platform plugin
# (Wine's window system) on the Xvfb display that scripts/test-windows.sh starts for its Wine
# session (tests/windows/window_test.sh says why one display for the session). Off by default
# here: building them doubles the Windows build's time. They are written beside the Qt DLLs and
# platforms/ that scripts/build-windows.sh puts into the build folder; the program they start is
# the Windows build's kestrome-convert.exe.
option(KESTROME_WINDOWS_GUI_TESTS "Build the window tests for Wine" OFF)
if(KESTROME_BUILD_GUI AND KESTROME_WINDOWS_GUI_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
  # Every one: the cases that are POSIX's alone (named FIFOs, device files, the shown command run
  # by bash) are left out in the tests themselves, and Windows has its own there. The table
  # page's test converts layers in its own process: the layers module, GDAL's DLLs, proj\ and
  # gdal-data\ are beside it, where scripts/build-windows.sh puts them for the window.
  file(GLOB GUI_TEST_SOURCES CONFIGURE_DEPENDS gui/*_test.cpp)
  foreach(source ${GUI_TEST_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_libraries(${name} PRIVATE kestrome_gui Qt6::Test)
    add_dependencies(${name} kestrome-convert)
    target_compile_definitions(${name} PRIVATE
      KESTROME_CONVERT="$<TARGET_FILE:kestrome-convert>"
      KESTROME_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/window_test.sh
                                     $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS window)
  endforeach()
endif()
