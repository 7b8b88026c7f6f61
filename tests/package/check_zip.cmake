# Usage: cmake -DBUILD_DIR=... -DARCHIVE=name.zip -DEXPECTED="a;b;..." -P check_zip.cmake
# Makes the release archive with cpack in a folder of its own and checks that
# it holds exactly the EXPECTED files, at its top, and that README.txt and
# LICENSE have CRLF line ends (README.txt also the UTF-8 byte-order mark).
set(out "${BUILD_DIR}/package-test")
file(REMOVE_RECURSE "${out}")
file(MAKE_DIRECTORY "${out}")
execute_process(
  COMMAND cpack -G ZIP --config "${BUILD_DIR}/CPackConfig.cmake" -B "${out}"
  WORKING_DIRECTORY "${BUILD_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT EXISTS "${out}/${ARCHIVE}")
  message(FATAL_ERROR "cpack did not make ${ARCHIVE} (status ${status}):\n${log}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${out}/${ARCHIVE}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "^$")
list(SORT entries)
set(wanted ${EXPECTED})
list(SORT wanted)
if(NOT entries STREQUAL wanted)
  message(FATAL_ERROR "${ARCHIVE} holds\n  ${entries}\nnot\n  ${wanted}")
endif()

file(MAKE_DIRECTORY "${out}/extracted")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${out}/${ARCHIVE}"
                WORKING_DIRECTORY "${out}/extracted")
foreach(text README.txt LICENSE)
  file(READ "${out}/extracted/${text}" bytes HEX)
  # A line feed not after a carriage return.
  string(REGEX MATCH "^(..)*(0[^d]|[^0].)0a" bare "${bytes}")
  if(bare OR NOT bytes MATCHES "0d0a")
    message(FATAL_ERROR "${text} in ${ARCHIVE} has line ends other than CRLF")
  endif()
endforeach()
file(READ "${out}/extracted/README.txt" start LIMIT 3 HEX)
if(NOT start STREQUAL "efbbbf")
  message(FATAL_ERROR "README.txt in ${ARCHIVE} does not start with the UTF-8 byte-order mark")
endif()
message(STATUS "${ARCHIVE}: ${entries}")
