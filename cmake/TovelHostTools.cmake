# Programs that a build runs on the build machine while it builds or tests:
# the golden table's generator, the browser tests' helpers. In a native
# build each is an ordinary target of the build. In a cross build they are
# built for the build machine, by its default compiler, in one build of this
# same project (the same CMakeLists, the core only) under
# <build>/host_project, of which only those programs are built, and only
# when a file they are built from has changed.
#
# tovel_host_tool(target VAR [LINKS target...] [HOST_OPTIONS -DNAME=value...])
#   Called in the folder whose CMakeLists declares `target`, which it does
#   only where the build is not a cross build (if(NOT CMAKE_CROSSCOMPILING)).
#   Sets VAR to the program's file (for a COMMAND, a test's environment...)
#   and VAR_DEPENDS to what a custom command that runs it depends on. LINKS
#   names the targets of this build that the program links: their folders'
#   files, found through their own links, are what the host build is
#   rebuilt for. HOST_OPTIONS are cache settings the host build needs to
#   declare the program.
include_guard(GLOBAL)
include(ExternalProject)

set(TOVEL_HOST_BUILD_DIR "${CMAKE_BINARY_DIR}/host_project")

function(tovel_host_tool target var)
  cmake_parse_arguments(ARG "" "" "LINKS;HOST_OPTIONS" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    set(${var}_DEPENDS ${target} PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  set(program "${TOVEL_HOST_BUILD_DIR}/${folder}/${target}${CMAKE_HOST_EXECUTABLE_SUFFIX}")
  set_property(GLOBAL APPEND PROPERTY TOVEL_HOST_TOOLS ${target})
  set_property(GLOBAL APPEND PROPERTY TOVEL_HOST_TOOL_PROGRAMS "${program}")
  set_property(GLOBAL APPEND PROPERTY TOVEL_HOST_TOOL_FOLDERS "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY TOVEL_HOST_TOOL_LINKS ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY TOVEL_HOST_OPTIONS ${ARG_HOST_OPTIONS})
  set(${var} "${program}" PARENT_SCOPE)
  set(${var}_DEPENDS "${program}" tovel_host_tools PARENT_SCOPE)
endfunction()

# The one host build, once every folder has named its programs: run at the
# end of the top-level CMakeLists.
function(tovel_add_host_build)
  get_property(tools GLOBAL PROPERTY TOVEL_HOST_TOOLS)
  if(NOT CMAKE_CROSSCOMPILING OR NOT tools)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY TOVEL_HOST_TOOL_PROGRAMS)
  get_property(folders GLOBAL PROPERTY TOVEL_HOST_TOOL_FOLDERS)
  get_property(pending GLOBAL PROPERTY TOVEL_HOST_TOOL_LINKS)
  get_property(options GLOBAL PROPERTY TOVEL_HOST_OPTIONS)
  list(REMOVE_DUPLICATES options)

  # The files the programs are built from: their own folders, the folders
  # of the targets they link, followed through those targets' links, and
  # the build's own files.
  list(APPEND folders "${PROJECT_SOURCE_DIR}/cmake")
  set(seen "")
  while(pending)
    list(POP_FRONT pending target)
    if(NOT TARGET ${target} OR target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(folder ${target} SOURCE_DIR)
    list(APPEND folders "${folder}")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${target} ${property})
      if(links)
        list(APPEND pending ${links})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(inputs "${PROJECT_SOURCE_DIR}/CMakeLists.txt")
  foreach(folder IN LISTS folders)
    file(GLOB folder_inputs CONFIGURE_DEPENDS "${folder}/*.h" "${folder}/*.cpp"
         "${folder}/*.cmake" "${folder}/CMakeLists.txt")
    list(APPEND inputs ${folder_inputs})
  endforeach()

  # Make's jobs are shared with the host build when both use make.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build_command "$(MAKE)" ${tools})
  else()
    set(build_command "${CMAKE_COMMAND}" --build . --target ${tools})
  endif()
  ExternalProject_Add(tovel_host_tools
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${TOVEL_HOST_BUILD_DIR}"
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
      -DTOVEL_WERROR=${TOVEL_WERROR}
      -DTOVEL_CORE_ONLY=ON
      ${options}
    BUILD_COMMAND ${build_command}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${programs})
  ExternalProject_Add_StepDependencies(tovel_host_tools build ${inputs})
endfunction()

if(CMAKE_CROSSCOMPILING)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tovel_add_host_build)
endif()
