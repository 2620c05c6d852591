# Runs COMMAND (a ;-list); fails unless it exits with 0 and its standard output holds every line
# of EXPECT (a ;-list), in that order.
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE _output ERROR_VARIABLE _errors
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "exit status ${_result}\n${_errors}")
endif()
set(_rest "${_output}")
foreach(_line IN LISTS EXPECT)
  string(FIND "${_rest}" "${_line}\n" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "missing (in order): ${_line}\n--- output ---\n${_output}")
  endif()
  string(LENGTH "${_line}" _length)
  math(EXPR _at "${_at} + ${_length}")
  string(SUBSTRING "${_rest}" ${_at} -1 _rest)
endforeach()
