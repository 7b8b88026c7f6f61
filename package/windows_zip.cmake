# The release archive of the Windows programs (included from CMakeLists.txt):
# `cpack -G ZIP` in the windows build writes Tovel-<version>-win32.zip
# holding Tovel.exe, LICENSE, README.txt and tovel-calc.exe. Everything
# installed into the component "release" goes into the archive, and nothing
# else does.

# The texts as Windows users open them: CRLF line ends, and README.txt in
# UTF-8 with its byte-order mark (kept from the source), which every Notepad
# reads as UTF-8 rather than as the ANSI code page.
configure_file("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE @ONLY NEWLINE_STYLE CRLF)
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/README.txt" README.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS Tovel RUNTIME DESTINATION . COMPONENT release)
if(TARGET tovel-calc)
  install(TARGETS tovel-calc RUNTIME DESTINATION . COMPONENT release)
endif()
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/LICENSE" "${CMAKE_CURRENT_BINARY_DIR}/README.txt"
        DESTINATION . COMPONENT release)

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "Tovel")
set(CPACK_PACKAGE_VENDOR "Tovel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(zip_name "Tovel-${PROJECT_VERSION}-win32")
set(CPACK_PACKAGE_FILE_NAME "${zip_name}")
set(CPACK_STRIP_FILES ON)
# One archive of the release component, its files at the top: Windows'
# "Extract all" already makes a folder named after the archive.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# For the package test (tests/package): the files the archive holds.
set(TOVEL_CPACK_CONFIG "${CMAKE_BINARY_DIR}/CPackConfig.cmake" PARENT_SCOPE)
set(TOVEL_ZIP_NAME "${zip_name}.zip" PARENT_SCOPE)
set(TOVEL_ZIP_FILES "Tovel.exe;LICENSE;README.txt$<$<TARGET_EXISTS:tovel-calc>:;tovel-calc.exe>"
    PARENT_SCOPE)
