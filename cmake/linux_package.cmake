# The Linux install layout and the Debian package zentara_<version>_amd64.deb, made by the
# "package" target (cmake --build BUILD --target package). The man pages are made from the
# programs' own --help and --version, so they say what the programs do.
include(GNUInstallDirs)

find_program(ZENTARA_HELP2MAN help2man REQUIRED)
find_program(ZENTARA_GZIP gzip REQUIRED)
find_program(ZENTARA_RSVG_CONVERT rsvg-convert REQUIRED)

set(sources ${PROJECT_SOURCE_DIR}/packaging)
set(made ${CMAKE_BINARY_DIR}/packaging)

# zentara_man_page(PROGRAM SUMMARY): PROGRAM.1.gz from the program's help and packaging/man.
function(zentara_man_page program summary)
  set(include ${sources}/man/${program}.h2m)
  set(page ${made}/man/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${ZENTARA_HELP2MAN} --no-info --section=1
            --name=${summary} --include=${include} --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${ZENTARA_GZIP} -9nf ${page}
    DEPENDS ${program} ${include}
    COMMENT "Making the man page of ${program}")
  add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

install(TARGETS zentara-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
zentara_man_page(zentara-dump "print the headers of Windows PE/COFF files as text or JSON Lines")

if(TARGET zentara)
  install(TARGETS zentara RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  zentara_man_page(zentara "view and edit the headers of Windows PE/COFF files")
  install(FILES ${sources}/linux/zentara.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${sources}/linux/org.example.zentara.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon in the hicolor theme: the drawing itself, and pictures of it at the sizes that
  # menus and docks ask for.
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${sources}/icons/zentara.svg DESTINATION ${icons}/scalable/apps)
  set(pictures)
  foreach(size 16 22 24 32 48 64 128 256)
    set(picture ${made}/icons/${size}x${size}/zentara.png)
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${made}/icons/${size}x${size}
      COMMAND ${ZENTARA_RSVG_CONVERT} --width=${size} --height=${size}
              --output=${picture} ${sources}/icons/zentara.svg
      DEPENDS ${sources}/icons/zentara.svg
      COMMENT "Drawing the ${size}x${size} icon")
    list(APPEND pictures ${picture})
    install(FILES ${picture} DESTINATION ${icons}/${size}x${size}/apps)
  endforeach()
  add_custom_target(zentara_icons ALL DEPENDS ${pictures})
endif()

# What Debian asks of every package's documentation folder.
set(docs ${CMAKE_INSTALL_DATADIR}/doc/zentara)
string(TIMESTAMP ZENTARA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${sources}/linux/changelog.in ${made}/changelog @ONLY)
add_custom_command(
  OUTPUT ${made}/changelog.gz
  COMMAND ${ZENTARA_GZIP} -9nkf ${made}/changelog
  DEPENDS ${made}/changelog)
add_custom_target(zentara_changelog ALL DEPENDS ${made}/changelog.gz)
install(FILES ${made}/changelog.gz ${sources}/linux/copyright DESTINATION ${docs})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Zentara maintainers <maintainers@zentara.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and editor of Windows PE/COFF executable headers")
# CPack puts the summary first and indents these lines; an empty line separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zentara opens one Windows executable (a PE/COFF file) at a time and shows
its headers field by field: the MZ header, the file header, the optional
header, the data directories, the export and import tables and every section
with its flags. It checks the image against a list of validity rules, writes
edited fields back into the file and shows section bodies in a hex view.

zentara-dump prints the same pages as text or JSON Lines.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zentara.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
