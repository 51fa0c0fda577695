# Runs sim_run on the sample map "Duel" with the order lines ORDERS for TICKS ticks, printing the
# queue of the object QUEUE every tick, and shows what it printed: the calling test's pass
# expression checks it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt "${ORDERS}")
execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks ${TICKS} --seed 7
                        --orders ${WORK_DIR}/orders.txt --queue ${QUEUE}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sim_run failed (${result}): ${errors}")
endif()
message("${output}")
