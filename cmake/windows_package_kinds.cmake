# Read by cpack for each kind of Windows package: the installer's file is named apart from the
# zip's and holds the files without the zip's top folder.
if(CPACK_GENERATOR STREQUAL "NSIS64")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-setup)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
