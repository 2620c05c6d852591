# Runs COMMAND (a ;-list) and compares its standard output with the file EXPECTED; on a
# difference, shows both and fails. Used for the offline host's stable text output.
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE _actual ERROR_VARIABLE _errors
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "exit status ${_result}\n${_errors}")
endif()
file(READ "${EXPECTED}" _expected)
if(NOT _actual STREQUAL _expected)
  file(WRITE "${ACTUAL}" "${_actual}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${ACTUAL}")
  message(FATAL_ERROR "output differs from ${EXPECTED} (actual output: ${ACTUAL})")
endif()
