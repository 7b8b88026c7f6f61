# The memory layout of wasm programs of this build, read from the files
# with wasm-objdump: the stack pointer starts at the stated stack size, and
# every data segment lies at or above it, so that the stack is below the
# data and an overflow leaves linear memory instead of reaching the data.
#   cmake -DOBJDUMP=wasm-objdump -DSTACK_SIZE=bytes -DPROGRAMS=a;b -P layout.cmake
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${OBJDUMP}" -x "${program}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE dump ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -x ${program}: ${err}")
  endif()
  # The first global of a wasm-ld module is the stack pointer (named
  # __stack_pointer where the names are kept).
  if(NOT dump MATCHES "- global\\[0\\] i32 mutable=1[^\n]* - init i32=([0-9]+)")
    message(FATAL_ERROR "${program}: no stack pointer in\n${dump}")
  endif()
  set(stack_top ${CMAKE_MATCH_1})
  if(NOT stack_top EQUAL STACK_SIZE)
    message(FATAL_ERROR "${program}: the stack starts at ${stack_top}, not at ${STACK_SIZE}")
  endif()
  string(REGEX MATCHALL "- segment\\[[0-9]+\\][^\n]* memory=0 size=[0-9]+ - init i32=[0-9]+"
         segments "${dump}")
  if(NOT segments)
    message(FATAL_ERROR "${program}: no data segments in\n${dump}")
  endif()
  set(data_start "")
  foreach(segment IN LISTS segments)
    string(REGEX MATCH "init i32=([0-9]+)" ignored "${segment}")
    if(CMAKE_MATCH_1 LESS STACK_SIZE)
      message(FATAL_ERROR "${program}: data below the stack's top: ${segment}")
    endif()
    if(data_start STREQUAL "" OR CMAKE_MATCH_1 LESS data_start)
      set(data_start ${CMAKE_MATCH_1})
    endif()
  endforeach()
  get_filename_component(name "${program}" NAME)
  message(STATUS "${name}: stack [0, ${stack_top}), data from ${data_start}")
endforeach()
