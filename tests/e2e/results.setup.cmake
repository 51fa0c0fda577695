# The e2e test "results" starts on a folder that has run before: the first-run and demo markers
# and the Init files in place, a player "Player" whose own results and the best list come from
# e2e_results_fixture, and the history of a 600-tick skirmish on "Duel" (recorded headless by
# sim_run in a data folder of its own, as the build records the demo) kept as the player's
# "Duel.hsr". A copy of it lies in the data folder as "escape.hsr", where the own result mapped
# "../../escape" would point.
foreach(var SIM_RUN RESULTS_FIXTURE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "results.setup.cmake needs -D${var}=...")
  endif()
endforeach()
set(recording ${WORK}-recording)
file(REMOVE_RECURSE ${recording})
file(MAKE_DIRECTORY ${recording})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${recording})
execute_process(COMMAND ${SIM_RUN} --record ${recording} --map Duel --ticks 600 --speed 4 --orders skirmish
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${recording}/keyboard.log)
  message(FATAL_ERROR "recording the skirmish failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${RESULTS_FIXTURE} ${WORK} ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "writing the result lists failed (${result}): ${errors}")
endif()
file(COPY_FILE ${recording}/keyboard.log ${WORK}/Users/Player/Duel.hsr)
file(COPY_FILE ${recording}/keyboard.log ${WORK}/escape.hsr)
file(GLOB init_files ${PROGRAM_DIR}/Init/*)
file(COPY ${init_files} DESTINATION ${WORK})
file(TOUCH ${WORK}/nofirst.ctl ${WORK}/demo.ctl)
