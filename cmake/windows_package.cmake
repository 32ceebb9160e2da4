# The Windows packages, made by the "package" target (cmake --build BUILD --target package):
# zentara-<version>-windows-x86_64.zip with both programs and the text on installing, and the
# installer zentara-<version>-windows-x86_64-setup.exe from packaging/windows/NSIS.template.in.
install(TARGETS zentara zentara-dump RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/INSTALL.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS64)
set(CPACK_PACKAGE_NAME zentara)
set(CPACK_PACKAGE_VENDOR "The Zentara maintainers")
set(CPACK_PACKAGE_FILE_NAME zentara-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# The zip unpacks into a folder of its own; the installer names the folder itself.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/windows_package_kinds.cmake)

set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zentara)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zentara)
set(CPACK_NSIS_DISPLAY_NAME Zentara)
set(CPACK_NSIS_MUI_ICON ${ZENTARA_ICON})
# Where the package target leaves the installer, for its test.
set(ZENTARA_WINDOWS_SETUP ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-setup.exe)
include(CPack)
