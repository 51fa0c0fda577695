# Computer players for both players of "Duel" (--ai 0,1):
# - 4000 ticks with every think round checked, twice: the same output; each player's last ai
#   line shows a base and a group, and what its workers gathered raised its income;
# - a recording replays tick for tick without --ai (the history's lobby slots give the
#   computer players back);
# - a game saved at tick 3000 loads and plays on alike twice, with ai lines, and the save made
#   right after the load is the saved one (the computer players' section included);
# - no run writes an "error.log" line.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

function(run_sim out)
  execute_process(COMMAND ${SIM_RUN} ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run ${ARGN} failed (${result}):\n${output}\n${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The first three results of a player record line: wood, stone and minerals received.
function(income line out)
  if(NOT line MATCHES "results ([0-9]+) ([0-9]+) ([0-9]+) ")
    message(FATAL_ERROR "no results in: ${line}")
  endif()
  math(EXPR sum "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
  set(${out} ${sum} PARENT_SCOPE)
endfunction()

foreach(run 1 2)
  run_sim(played_${run} --data ${WORK_DIR} --map Duel --ai 0,1 --ticks 4000 --check ai --print ai:500 --players
          --hash-every 500)
endforeach()
if(NOT played_1 STREQUAL played_2)
  message(FATAL_ERROR "two runs differ:\n${played_1}\n---\n${played_2}")
endif()
foreach(p 0 1)
  if(NOT played_1 MATCHES "\n4000 ai ${p} bases ([0-9]+) groups ([0-9]+) commands [0-9]+ units [0-9]+ placed [0-9]+\n"
     OR CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_2 LESS 1)
    message(FATAL_ERROR "player ${p} has no base and group at the end:\n${played_1}")
  endif()
  string(REGEX MATCH "players start ${p} [^\n]*" start "${played_1}")
  string(REGEX MATCH "players end ${p} [^\n]*" end "${played_1}")
  income("${start}" before)
  income("${end}" after)
  if(NOT after GREATER before)
    message(FATAL_ERROR "player ${p} gathered nothing (${before} then ${after}):\n${played_1}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK_DIR}/history)
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR}/history)
run_sim(recorded --record ${WORK_DIR}/history --map Duel --ai 0,1 --ticks 2000 --hash-every 100)
run_sim(replayed --replay ${WORK_DIR}/history --ticks 2000 --hash-every 100)
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" recorded_ticks "${recorded}")
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" replayed_ticks "${replayed}")
list(LENGTH recorded_ticks count)
if(NOT count EQUAL 20 OR NOT recorded_ticks STREQUAL replayed_ticks OR replayed MATCHES "out of step")
  message(FATAL_ERROR "the replay went another way than its recording:\n${recorded}\n---\n${replayed}")
endif()

run_sim(saved --data ${WORK_DIR} --map Duel --ai 0,1 --ticks 3000 --save-at 3000 ${WORK_DIR}/ai.kls --hash save
        --hash-every 3000)
string(REGEX MATCH "tick 3000 frame [^\n]* save ([0-9a-f]+)" line "${saved}")
set(digest "${CMAKE_MATCH_1}")
foreach(run 1 2)
  run_sim(loaded_${run} --data ${WORK_DIR} --map Duel --load ${WORK_DIR}/ai.kls --ticks 4500 --hash save
          --print ai:500 --hash-every 500)
endforeach()
if(NOT loaded_1 STREQUAL loaded_2 OR NOT loaded_1 MATCHES "\n4500 ai 1 bases")
  message(FATAL_ERROR "the loaded game did not play on alike with its computer players:\n${loaded_1}\n---\n${loaded_2}")
endif()
if(digest STREQUAL "" OR NOT loaded_1 MATCHES "tick 3000 frame [^\n]* save ${digest}\n")
  message(FATAL_ERROR "the game loaded at 3000 is not the saved one (${digest}):\n${loaded_1}")
endif()

foreach(folder ${WORK_DIR} ${WORK_DIR}/history)
  if(EXISTS ${folder}/error.log)
    file(READ ${folder}/error.log log)
    if(NOT log STREQUAL "")
      message(FATAL_ERROR "a run wrote error.log:\n${log}")
    endif()
  endif()
endforeach()
