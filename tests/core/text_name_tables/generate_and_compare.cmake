# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DNAMES=.. -DTABLE=.. -DOUTPUT=.. -DEXPECTED=.. -P generate_and_compare.cmake
# Runs the generator of the text ids and compares what it wrote with the expected header.
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DNAMES=${NAMES} -DTABLE=${TABLE} -DOUTPUT=${OUTPUT}
          -P ${CMAKE_CURRENT_LIST_DIR}/../../../cmake/TextIds.cmake
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the generator refused ${NAMES}")
endif()
file(READ "${OUTPUT}" _written)
file(READ "${EXPECTED}" _expected)
if(NOT _written STREQUAL _expected)
  message(FATAL_ERROR "${OUTPUT} differs from ${EXPECTED}:\n${_written}")
endif()
