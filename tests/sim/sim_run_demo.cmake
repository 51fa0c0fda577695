# The demo of the built data plays as the demo menu item starts it: "Demo/demo.hsr" and
# "Demo/demo.inp" copied over the two history files, game mode 5 with the game's menus, speed 4.
# It replays the recording tick for tick (the tick lines its recording left beside it), leaves
# no "debug.log" and leaves the history as it was.
set(RECORDING_DIR ${WORK_DIR}/../sim_run_demo_data)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg ${PROGRAM_DIR}/Demo DESTINATION ${WORK_DIR})
file(READ ${RECORDING_DIR}/recorded.txt recorded)

execute_process(COMMAND ${SIM_RUN} --demo ${WORK_DIR} --ticks 3600 --hash-every 100
  OUTPUT_VARIABLE replayed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the demo did not play (${result}): ${errors}")
endif()
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" recorded_ticks "${recorded}")
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" replayed_ticks "${replayed}")
list(LENGTH recorded_ticks count)
if(NOT count EQUAL 36 OR NOT recorded_ticks STREQUAL replayed_ticks OR replayed MATCHES "out of step")
  message(FATAL_ERROR "the demo went another way than its recording:\n${recorded}\n---\n${replayed}")
endif()
if(EXISTS ${WORK_DIR}/debug.log)
  message(FATAL_ERROR "the demo wrote debug.log")
endif()
file(SHA256 ${WORK_DIR}/Demo/demo.hsr demo_hash)
file(SHA256 ${WORK_DIR}/keyboard.log played_hash)
if(NOT demo_hash STREQUAL played_hash)
  message(FATAL_ERROR "playing the demo changed its history")
endif()
message("the demo replayed its ${count} tick lines alike")
