# cmake -DBUILD_DIR=<build> -DPREFIX=<dir> -DMAN_DIR=<cli/man>
#       -DGROFF=<groff> -P check_install.cmake
# Installs the build into PREFIX and checks tovel-calc's part of it: the
# program runs, and each manual page (English, and the Japanese translation)
# is there compressed with gzip -9n, is its source page, and formats without
# a warning.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

execute_process(COMMAND "${PREFIX}/bin/tovel-calc" --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^tovel-calc ")
  message(FATAL_ERROR "bin/tovel-calc does not run: ${status} ${version}")
endif()

# check_page(<installed> <source>): the page at PREFIX/<installed> is the
# gzip -9n of <source>.
function(check_page installed source)
  set(page "${PREFIX}/${installed}")
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "missing from the install tree: ${installed}")
  endif()
  execute_process(COMMAND gzip -dc "${page}" OUTPUT_VARIABLE unpacked RESULT_VARIABLE status)
  file(READ "${source}" text)
  if(NOT status EQUAL 0 OR NOT unpacked STREQUAL text)
    message(FATAL_ERROR "${page} is not the gzip-compressed ${source}")
  endif()
  # gzip -n: no file name and no time stamp in the header (flags byte 0,
  # mtime 0); -9: the extra flags byte says maximum compression (2).
  file(READ "${page}" header LIMIT 9 HEX)
  if(NOT header MATCHES "^1f8b08000000000002")
    message(FATAL_ERROR "${page} is not compressed with gzip -9n: header ${header}")
  endif()
endfunction()

# check_formats(<source> <groff options...>): groff with the options formats
# the page without a warning.
function(check_formats source)
  execute_process(COMMAND "${GROFF}" ${ARGN} -man -ww -z "${source}"
                  ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    string(JOIN " " options ${ARGN})
    message(FATAL_ERROR "groff ${options} finds fault with ${source}:\n${warnings}")
  endif()
endfunction()

check_page(share/man/man1/tovel-calc.1.gz "${MAN_DIR}/tovel-calc.1")
check_formats("${MAN_DIR}/tovel-calc.1")

# The translation is UTF-8, read through preconv (-k), for the UTF-8
# terminal, the only device with the Japanese characters. man formats a page
# under a ja/ directory with groff's Japanese line breaking (-mja), which may
# break between any two Japanese characters; without it (a page outside such
# a directory) a line breaks only where the page marks it, and the device
# warns of a run too long for a line.
check_page(share/man/ja/man1/tovel-calc.1.gz "${MAN_DIR}/ja/tovel-calc.1")
check_formats("${MAN_DIR}/ja/tovel-calc.1" -k -Kutf-8 -Tutf8 -mja)
check_formats("${MAN_DIR}/ja/tovel-calc.1" -k -Kutf-8 -Tutf8)
file(REMOVE_RECURSE "${PREFIX}")
