# The Debian package of the Linux programs (included from CMakeLists.txt):
# `cpack -G DEB` in the build directory writes tovel_<version>_<arch>.deb with everything the project
# installs. The package-wide documentation is set up here, so that it holds
# however many programs the package holds: the DEP-5 copyright file, made from
# LICENSE, and the Debian changelog, both in /usr/share/doc/tovel.
include(GNUInstallDirs)

set(TOVEL_PACKAGE_NAME "tovel")
set(TOVEL_MAINTAINER "Tovel developers <tovel@example.org>")
set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${TOVEL_PACKAGE_NAME}")

# copyright: the licence's name, holders and text come from LICENSE (the MIT
# licence: a title, the copyright line, then the text).
set(license_file "${PROJECT_SOURCE_DIR}/LICENSE")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${license_file}")
file(READ "${license_file}" license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "${license_file} has no copyright line")
endif()
set(TOVEL_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "${license_file} is not the MIT licence text this package names")
endif()
string(SUBSTRING "${license}" ${start} -1 text)
string(STRIP "${text}" text)
# A DEP-5 field continues on lines indented by one space; " ." is an empty line.
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(TOVEL_LICENSE_TEXT " ${text}")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/copyright.in" "${CMAKE_CURRENT_BINARY_DIR}/copyright" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/copyright" DESTINATION "${doc_dir}")

# changelog.gz, compressed as Debian wants it (no name or time in the header).
set(changelog "${CMAKE_CURRENT_BINARY_DIR}/changelog")
add_custom_command(
  OUTPUT "${changelog}.gz"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_SOURCE_DIR}/changelog" "${changelog}"
  COMMAND "${TOVEL_GZIP}" -9nf "${changelog}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/changelog"
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(tovel_changelog ALL DEPENDS "${changelog}.gz")
install(FILES "${changelog}.gz" DESTINATION "${doc_dir}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${TOVEL_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "Tovel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Exact calculator for level-payment loans")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovel computes the instalment and the total repaid of a loan repaid in equal
instalments from its principal, annual rate, repayments per year and number of
repayments, or the principal that a given instalment pays off. One small
dialog with Japanese labels (tovel), and the same answers with the repayment
schedule on the command line (tovel-calc).")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The labels are the whole interface and are Japanese: without a Japanese
# font every one is an empty box, so one is a dependency (a real package
# first, then the virtual one that several font packages provide). The
# libraries' dependencies come from shlibdeps and are added to these. F1
# hands the help (tovel.HLP, or the help installed with it) to xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# For the package test (tests/package).
set(TOVEL_CPACK_CONFIG "${CMAKE_BINARY_DIR}/CPackConfig.cmake" PARENT_SCOPE)
set(TOVEL_PACKAGE_NAME "${TOVEL_PACKAGE_NAME}" PARENT_SCOPE)
