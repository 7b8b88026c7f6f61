# cmake -DBUILD_DIR=<build> -DPREFIX=<dir> -DAPP_ID=<id> -DICON_SIZES=<list>
#       -P check_install.cmake
# Installs the build into PREFIX and checks that the desktop program, its
# desktop entry, icons, AppStream metadata, help, manual pages and the
# package's documentation are where desktops, help readers and man look for
# them, and that the entry and the metadata validate (with the validators
# when they are installed, otherwise as well-formed text).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
    "bin/tovel"
    "share/applications/${APP_ID}.desktop"
    "share/metainfo/${APP_ID}.metainfo.xml"
    "share/help/C/tovel/index.html"
    "share/man/man1/tovel.1.gz"
    "share/man/ja/man1/tovel.1.gz"
    "share/doc/tovel/copyright"
    "share/doc/tovel/changelog.gz")
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "missing from the install tree: ${path}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${PREFIX}/bin" OR IS_DIRECTORY "${PREFIX}/bin/tovel")
  message(FATAL_ERROR "bin/tovel is not a program")
endif()

# Each icon is a PNG of its folder's size (width and height from IHDR).
foreach(size IN LISTS ICON_SIZES)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  file(READ "${icon}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${icon} is not a ${size} x ${size} PNG (${width} x ${height})")
  endif()
endforeach()

set(desktop "${PREFIX}/share/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
file(STRINGS "${desktop}" exec_line REGEX "^Exec=")
file(STRINGS "${desktop}" icon_line REGEX "^Icon=")
if(NOT exec_line STREQUAL "Exec=tovel" OR NOT icon_line STREQUAL "Icon=${APP_ID}")
  message(FATAL_ERROR "the desktop entry does not start tovel with its icon")
endif()

function(run_validator)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${out}")
  endif()
  message(STATUS "${ARGN}: valid")
endfunction()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  run_validator("${DESKTOP_FILE_VALIDATE}" "${desktop}")
else()
  message(STATUS "desktop-file-validate is not installed; the entry was checked by its keys only")
endif()
find_program(APPSTREAMCLI appstreamcli)
find_program(XMLLINT xmllint)
if(APPSTREAMCLI)
  run_validator("${APPSTREAMCLI}" validate --no-net "${metainfo}")
elseif(XMLLINT)
  run_validator("${XMLLINT}" --noout "${metainfo}")
else()
  message(FATAL_ERROR "neither appstreamcli nor xmllint is installed to check ${metainfo}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
