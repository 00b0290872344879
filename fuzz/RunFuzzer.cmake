# Runs one libFuzzer target for a bounded number of inputs over a copy of its seed folder, so
# that new inputs never land in the source tree.
# -D FUZZER=<program> SEEDS=<folder> WORK=<scratch folder> RUNS=<count> [DICT=<dictionary>]
file(REMOVE_RECURSE ${WORK})
file(COPY ${SEEDS}/ DESTINATION ${WORK})
set(dictionary "")
if(DICT)
    set(dictionary -dict=${DICT})
endif()
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -timeout=25 -max_len=4096 ${dictionary} ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result})")
endif()
