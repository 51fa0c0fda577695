# Runs sim_run --players on the sample map "Four Corners" for a few ticks: each playing player
# starts at a start location with its main object, one building and its race's units (5, or 9
# for race 1) and the mission's stocks (no energy for race 1); the observer is allied with
# everybody and everybody with it; the fifth player is absent. The data is copied first, since
# the loading writes its lookup caches beside it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map "Four Corners" --ticks 24 --seed 7 --players
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sim_run --players failed (${result}): ${errors}")
endif()

# Player, race, state, stocks, allies (players 0-7 and the neutral side), then what it owns.
set(stocks "wood 500 stone 300 minerals 200")
set(expected
  "players start 0 name \"North\" race 2 state 0 ${stocks} energy 100 allies 110100001 main 1 buildings 1 units 5 "
  "players start 1 name \"West\" race 2 state 0 ${stocks} energy 100 allies 110100001 main 1 buildings 1 units 5 "
  "players start 2 name \"South\" race 1 state 0 ${stocks} energy 0 allies 001100001 main 1 buildings 1 units 9 "
  "players start 3 name \"Watcher\" race 1 state 3 ${stocks} energy 0 allies 111111111 main 1 buildings 1 units 9 "
  "players start 4 name \"Player5\" race 2 state 4 "
  "players start 8 name \"\" race 0 state 0 wood 0 stone 0 minerals 0 energy 0 allies 111111111 ")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing \"${line}\" in:\n${output}")
  endif()
endforeach()
foreach(p 0 1 2 3 4 8)
  if(NOT output MATCHES "players end ${p} ")
    message(FATAL_ERROR "no end line for player ${p}:\n${output}")
  endif()
endforeach()

if(EXISTS ${WORK_DIR}/error.log)
  file(READ ${WORK_DIR}/error.log log)
  if(NOT log STREQUAL "")
    message(FATAL_ERROR "error.log is not empty:\n${log}")
  endif()
endif()
