# Regenerates the built-in cabinet impulse responses into a scratch file and checks that the
# committed source is exactly what the generator makes (apart from the output path it records).
# cmake -DPYTHON=... -DSOURCE_DIR=... -DSCRATCH=... -P check_generated_cabinet_tables.cmake
execute_process(
  COMMAND "${PYTHON}" tools/make_cabinet_irs.py "${SCRATCH}"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed (${status})")
endif()
file(READ "${SCRATCH}" generated)
file(READ "${SOURCE_DIR}/amp/cabinet_tables.cpp" committed)
string(REPLACE "${SCRATCH}" "amp/cabinet_tables.cpp" generated "${generated}")
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "amp/cabinet_tables.cpp differs from what tools/make_cabinet_irs.py makes")
endif()
