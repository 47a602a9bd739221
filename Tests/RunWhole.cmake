# Runs a test binary whole: it passes only when it ends with 0 and its summary,
# so a test that ends the process early fails the run.
execute_process(COMMAND ${BINARY} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${BINARY} ended with ${result}")
endif()
if(NOT out MATCHES "\\[  PASSED  \\] [0-9]+ tests?\\.")
  message(FATAL_ERROR "${BINARY} ended before its summary")
endif()
