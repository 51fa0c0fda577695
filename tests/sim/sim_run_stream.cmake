# Runs sim_run on "Duel" with the local player's session messages recorded through the command
# stream: "open map" and "hello" typed as chat, game speed 2 and an alliance with the east, all
# traced as the turns execute them; the players are printed at the end. Shows what it printed:
# the calling test's pass expression checks it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt "10 chat open map\n10 gamespeed 2\n10 diplomacy 1 1\n12 chat hello\n")
execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 14 --seed 7
                        --orders ${WORK_DIR}/orders.txt --trace stream --players
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sim_run failed (${result}): ${errors}")
endif()
message("${output}")
