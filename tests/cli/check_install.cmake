# cmake -DBUILD_DIR=<build> -DPREFIX=<dir> -DMAN_SOURCE=<tovel-calc.1>
#       -DGROFF=<groff> -P check_install.cmake
# Installs the build into PREFIX and checks tovel-calc's part of it: the
# program runs, and the manual page is there gzip-compressed, is the source
# page, and formats without a warning.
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

set(page "${PREFIX}/share/man/man1/tovel-calc.1.gz")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "missing from the install tree: share/man/man1/tovel-calc.1.gz")
endif()
execute_process(COMMAND gzip -dc "${page}" OUTPUT_VARIABLE unpacked RESULT_VARIABLE status)
file(READ "${MAN_SOURCE}" source)
if(NOT status EQUAL 0 OR NOT unpacked STREQUAL source)
  message(FATAL_ERROR "${page} is not the gzip-compressed tovel-calc.1")
endif()
# gzip -n: no file name and no time stamp in the header (flags byte 0, mtime 0).
file(READ "${page}" header LIMIT 8 HEX)
if(NOT header MATCHES "^1f8b080000000000")
  message(FATAL_ERROR "${page} carries a name or a time stamp: ${header}")
endif()

execute_process(COMMAND "${GROFF}" -man -ww -z "${MAN_SOURCE}"
                ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff finds fault with tovel-calc.1:\n${warnings}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
