# Runs the stack guard program (stack_guard.cpp) under the emulator twice:
# within its stated stack, where it must come back with its data intact,
# and past the stack's end, where it must trap at once: a non-zero status,
# the engine's out-of-bounds trap, and nothing printed, neither "intact" nor
# "corrupted".
#   cmake -DEMULATOR=a;b -DPROGRAM=file -DSTACK_SIZE=bytes -P stack_guard.cmake
math(EXPR within "${STACK_SIZE} / 1024 * 7 / 8")
math(EXPR past "${STACK_SIZE} / 1024 * 2")

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${within}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^intact")
  message(FATAL_ERROR "${within} levels of 1 KiB, within the stack of ${STACK_SIZE} bytes: "
                      "status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${past}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "RuntimeError: memory access out of bounds")
  message(FATAL_ERROR "${past} levels of 1 KiB, past the stack of ${STACK_SIZE} bytes, "
                      "did not trap at once: status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
message(STATUS "${within} levels: intact; ${past} levels: trapped (status ${status})")
