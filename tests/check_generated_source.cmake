# Regenerates built-in data into a scratch file and checks that the committed source is exactly
# what the generator makes (apart from the output path it records); with SELF_TEST set, also that
# the generator's own checks catch spoiled data (`GENERATOR --self-test` must succeed).
# cmake -DPYTHON=... -DSOURCE_DIR=... -DGENERATOR=tools/x.py -DCOMMITTED=dir/x.cpp -DSCRATCH=...
#       [-DSELF_TEST=ON] -P check_generated_source.cmake
execute_process(
  COMMAND "${PYTHON}" "${GENERATOR}" "${SCRATCH}"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed (${status})")
endif()
file(READ "${SCRATCH}" generated)
file(READ "${SOURCE_DIR}/${COMMITTED}" committed)
string(REPLACE "${SCRATCH}" "${COMMITTED}" generated "${generated}")
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} differs from what ${GENERATOR} makes")
endif()
if(SELF_TEST)
  execute_process(
    COMMAND "${PYTHON}" "${GENERATOR}" --self-test
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the generator's checks let spoiled data through (${status})")
  endif()
endif()
