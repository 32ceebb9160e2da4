# What makes a proper Windows program: the window's icon, the version from the project and the
# application manifest, as resources of each .exe.
enable_language(RC)
find_program(ZENTARA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ZENTARA_ICOTOOL icotool REQUIRED)

set(ZENTARA_WINDOWS_MADE ${CMAKE_BINARY_DIR}/packaging/windows)
set(svg ${PROJECT_SOURCE_DIR}/packaging/icons/zentara.svg)
set(ZENTARA_ICON ${ZENTARA_WINDOWS_MADE}/zentara.ico)
set(pictures)
set(commands)
foreach(size 16 24 32 48 256)
  set(picture ${ZENTARA_WINDOWS_MADE}/zentara-${size}.png)
  list(APPEND pictures ${picture})
  list(APPEND commands COMMAND ${ZENTARA_RSVG_CONVERT} --width=${size} --height=${size}
                               --output=${picture} ${svg})
endforeach()
# The largest picture stays PNG inside the icon file, as Windows keeps its own.
list(POP_BACK pictures largest)
add_custom_command(
  OUTPUT ${ZENTARA_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZENTARA_WINDOWS_MADE}
  ${commands}
  COMMAND ${ZENTARA_ICOTOOL} --create --output=${ZENTARA_ICON} ${pictures} --raw=${largest}
  DEPENDS ${svg}
  COMMENT "Drawing the programs' icon")
add_custom_target(zentara_windows_icon DEPENDS ${ZENTARA_ICON})

set(ZENTARA_FILE_VERSION_DOTS
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," ZENTARA_FILE_VERSION_COMMAS ${ZENTARA_FILE_VERSION_DOTS})
set(ZENTARA_MANIFEST ${ZENTARA_WINDOWS_MADE}/zentara.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zentara.manifest ${ZENTARA_MANIFEST} @ONLY)

# zentara_windows_program_resources(TARGET DESCRIPTION): TARGET.exe carries the icon, a version
# resource that describes it as DESCRIPTION, and the manifest.
function(zentara_windows_program_resources target description)
  set(ZENTARA_PROGRAM ${target})
  set(ZENTARA_DESCRIPTION ${description})
  set(rc ${ZENTARA_WINDOWS_MADE}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ZENTARA_ICON};${ZENTARA_MANIFEST}")
  add_dependencies(${target} zentara_windows_icon)
endfunction()
