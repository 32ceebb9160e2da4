# Tests of the Windows cross build run under Wine, each in a prefix of the build's own kind that
# the runner makes on first use; they carry the label "wine" and are reported as skipped where
# Wine cannot run them.

# GoogleTest for the target, built from the sources that Debian's googletest package installs.
set(ZENTARA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZENTARA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ZENTARA_WINE_ARCH win32)
else()
  set(ZENTARA_WINE_ARCH win64)
endif()
set(ZENTARA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix-${ZENTARA_WINE_ARCH})

# zentara_add_wine_test(NAME PROGRAM [ARGUMENT...]): a .exe runs under Wine, a script with sh.
function(zentara_add_wine_test name)
  add_test(NAME ${name}
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/wine/run_in_prefix.sh ${ZENTARA_WINE_PREFIX}
                   ${ZENTARA_WINE_ARCH} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS wine SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()
