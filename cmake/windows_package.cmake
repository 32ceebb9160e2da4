# The Windows package: zentara-<version>-windows-x86_64.zip with both programs and the text on
# installing. Made by the "package" target (cmake --build BUILD --target package).
install(TARGETS zentara zentara-dump RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/INSTALL.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zentara)
set(CPACK_PACKAGE_FILE_NAME zentara-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
