# Regenerates the built-in transfer curves into a scratch file and checks that the committed
# source is exactly what the generator makes (apart from the output path it records).
# cmake -DPYTHON=... -DSOURCE_DIR=... -DSCRATCH=... -P check_generated_curves.cmake
execute_process(
  COMMAND "${PYTHON}" tools/make_transfer_curves.py "${SCRATCH}"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed (${status})")
endif()
file(READ "${SCRATCH}" generated)
file(READ "${SOURCE_DIR}/dsp/transfer_curves.cpp" committed)
string(REPLACE "${SCRATCH}" "dsp/transfer_curves.cpp" generated "${generated}")
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "dsp/transfer_curves.cpp differs from what tools/make_transfer_curves.py makes")
endif()
