# The mixed benchmark session on "Bench256": it is filled to its counts, and two short runs end
# with the same hash (the times differ, so only the hash is compared).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

function(run_mixed out)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Bench256 --ticks 4 --seed 3 --bench mixed
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run --bench mixed failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

run_mixed(first)
run_mixed(second)
if(NOT first MATCHES "bench mixed units 2000 moving 1000 producers 500 passive 1500 ")
  message(FATAL_ERROR "the mixed session is not filled:\n${first}")
endif()
string(REGEX MATCH "ticks 4 [^\n]* hash [0-9a-f]+" first_hash "${first}")
string(REGEX MATCH "ticks 4 [^\n]* hash [0-9a-f]+" second_hash "${second}")
string(REGEX REPLACE ".* hash " "" first_hash "${first_hash}")
string(REGEX REPLACE ".* hash " "" second_hash "${second_hash}")
if(first_hash STREQUAL "" OR NOT first_hash STREQUAL second_hash)
  message(FATAL_ERROR "two runs differ:\n${first}\n----\n${second}")
endif()
