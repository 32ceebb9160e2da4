# Tests of the Windows cross build run under Wine, each in a prefix of the build's own kind that
# the runner makes on first use; they carry the label "wine" and are reported as skipped where
# Wine cannot run them.

# GoogleTest for the target, built from the sources that Debian's googletest package installs.
set(ZENTARA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
block()
  # Its warnings are not ours to fix.
  set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
  add_subdirectory(${ZENTARA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endblock()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ZENTARA_WINE_ARCH win32)
else()
  set(ZENTARA_WINE_ARCH win64)
endif()
set(ZENTARA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix-${ZENTARA_WINE_ARCH})

# zentara_add_wine_test(NAME [DISPLAY|FRESH_PREFIX] PROGRAM [ARGUMENT...]): a .exe runs under
# Wine, a script with sh. DISPLAY: the test shows windows, on a virtual X display of its own
# (Xvfb), in a prefix kept apart from the console tests. FRESH_PREFIX: the test runs in a prefix
# of its own, made anew at every run.
function(zentara_add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "DISPLAY;FRESH_PREFIX" "" "")
  set(runner sh ${PROJECT_SOURCE_DIR}/tests/wine/run_in_prefix.sh)
  if(test_FRESH_PREFIX)
    set(command ${runner} --fresh ${ZENTARA_WINE_PREFIX}-${name})
  elseif(test_DISPLAY)
    set(command xvfb-run --auto-servernum "--server-args=-screen 0 1280x1024x24" ${runner}
                --display ${ZENTARA_WINE_PREFIX}-display)
  else()
    set(command ${runner} ${ZENTARA_WINE_PREFIX})
  endif()
  add_test(NAME ${name} COMMAND ${command} ${ZENTARA_WINE_ARCH} ${test_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES LABELS wine SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()
