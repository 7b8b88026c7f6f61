# tovel_install_man_page(<page> [LANG <language>])
# Installs the manual page <page> (a file named like tovel.1, its extension
# the section) as Debian wants it: compressed with gzip -9n (no file name or
# time in the header, so that builds are reproducible) into man<section>/, or
# <language>/man<section>/ for a translation. The page is compressed when the
# project is built.
find_program(TOVEL_GZIP gzip REQUIRED)
include(GNUInstallDirs)

function(tovel_install_man_page page)
  cmake_parse_arguments(ARG "" "LANG" "" ${ARGN})
  get_filename_component(page "${page}" ABSOLUTE)
  get_filename_component(name "${page}" NAME)
  string(REGEX MATCH "[^.]+$" section "${name}")
  set(subdir "man${section}")
  if(ARG_LANG)
    set(subdir "${ARG_LANG}/${subdir}")
  endif()
  set(work "${CMAKE_CURRENT_BINARY_DIR}/man/${subdir}")
  add_custom_command(
    OUTPUT "${work}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${work}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${page}" "${work}/${name}"
    COMMAND "${TOVEL_GZIP}" -9nf "${work}/${name}"
    DEPENDS "${page}"
    COMMENT "Compressing the manual page ${subdir}/${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "man_${subdir}_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${work}/${name}.gz")
  install(FILES "${work}/${name}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/${subdir}")
endfunction()
