# Runs one fuzz target for a bounded time, as a test (cmake -P). New inputs go
# to a temporary work corpus, named first; the checked-in seeds come second,
# so libFuzzer only reads them. The whole log is kept in RUNS/NAME.log and the
# inputs of any failure in RUNS/NAME-*; a failure prints the end of the log.
#
#   cmake -D FUZZ_TARGET=path -D NAME=name -D SEEDS=dir -D RUNS=dir
#         -D SECONDS=n -D MAX_LEN=n -P run_fuzz_target.cmake
string(RANDOM LENGTH 8 suffix)
set(work ${RUNS}/${NAME}-corpus.${suffix})
file(MAKE_DIRECTORY ${work})
execute_process(
  COMMAND ${FUZZ_TARGET} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -timeout=10
          -artifact_prefix=${RUNS}/${NAME}- -print_final_stats=1 ${work} ${SEEDS}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE result)
file(REMOVE_RECURSE ${work})
file(WRITE ${RUNS}/${NAME}.log "${log}")

if(NOT result EQUAL 0)
  # The end of the log holds the fault and the stack.
  string(LENGTH "${log}" length)
  set(start 0)
  if(length GREATER 4000)
    math(EXPR start "${length} - 4000")
  endif()
  string(SUBSTRING "${log}" ${start} -1 tail)
  message(FATAL_ERROR "${tail}\nfuzz ${NAME}: FAILED (${result}); log ${RUNS}/${NAME}.log, inputs ${RUNS}/${NAME}-*")
endif()
string(REGEX MATCH "Done [0-9]+ runs[^\n]*" done "${log}")
message("fuzz ${NAME}: ${done}, no failure")
