# Orders given while the tick is held replay to the end. At tick 100 a menu pause (the local
# interface's, so the replay runs without it) holds the game while the player gives two orders
# on two of its frames; at tick 200 a law pause (game state, so it holds the replay alike) does
# the same, which makes two turn blocks of one tick. The replay runs every recorded record at
# the tick the recording ran it, its tick lines are those of the recording but for the frame
# counts, and it leaves no "debug.log".
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt
  "100 pause 12\n100+2 order 0:6 2 cell 30 30\n100+7 order 0:7 2 cell 40 40\n"
  "200 lawpause 12\n200+2 order 0:6 2 cell 20 20\n200+7 order 0:7 2 cell 25 25\n")
file(WRITE ${WORK_DIR}/law.txt "200 lawpause 12\n")

execute_process(COMMAND ${SIM_RUN} --record ${WORK_DIR} --map Duel --ticks 600 --orders ${WORK_DIR}/orders.txt
                        --trace stream --hash-every 10
  OUTPUT_VARIABLE recorded ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "recording failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks 600 --orders ${WORK_DIR}/law.txt --trace stream
                        --hash-every 10
  OUTPUT_VARIABLE replayed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the replay failed (${result}): ${errors}")
endif()

# Each pause held its tick over both orders, and each order ran once, at the paused tick.
foreach(run recorded replayed)
  string(REGEX MATCHALL "stream tick [0-9]+ slot [0-9] code 2 [^\n]*\n" records "${${run}}")
  list(LENGTH records count)
  if(NOT count EQUAL 4 OR NOT ${run} MATCHES "stream tick 100 [^\n]* x 30 y 30 [^\n]*\nstream tick 100 [^\n]* x 40 y 40 "
     OR NOT ${run} MATCHES "stream tick 200 [^\n]* x 20 y 20 [^\n]*\nstream tick 200 [^\n]* x 25 y 25 ")
    message(FATAL_ERROR "${run}: expected the four moves at ticks 100 and 200:\n${${run}}")
  endif()
endforeach()
if(NOT recorded MATCHES "\ntick 110 frame ([0-9]+) ")
  message(FATAL_ERROR "no line of tick 110:\n${recorded}")
endif()
set(paused_frame ${CMAKE_MATCH_1})
if(NOT replayed MATCHES "\ntick 110 frame ([0-9]+) " OR NOT CMAKE_MATCH_1 LESS paused_frame)
  message(FATAL_ERROR "the menu pause held the replay too:\n${replayed}")
endif()

string(REGEX MATCHALL "(tick [0-9]+ frame [^\n]*|stream [^\n]*)\n" recorded_lines "${recorded}")
string(REGEX MATCHALL "(tick [0-9]+ frame [^\n]*|stream [^\n]*)\n" replayed_lines "${replayed}")
string(REGEX REPLACE "frame [0-9]+ " "" recorded_lines "${recorded_lines}")
string(REGEX REPLACE "frame [0-9]+ " "" replayed_lines "${replayed_lines}")
string(REGEX MATCHALL "tick [0-9]+ seconds" ticks "${replayed_lines}")
list(LENGTH ticks count)
if(NOT count EQUAL 60 OR NOT recorded_lines STREQUAL replayed_lines OR replayed MATCHES "out of step")
  message(FATAL_ERROR "the replay went another way:\n${recorded}\n---\n${replayed}")
endif()
if(EXISTS ${WORK_DIR}/debug.log)
  message(FATAL_ERROR "a replay in step wrote debug.log")
endif()
message("orders given in a menu pause and in a law pause replayed alike to tick 600")
