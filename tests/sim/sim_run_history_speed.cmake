# The game speed paces the frames, not the game: the skirmish on "Duel" recorded at speed 4 (with
# a speed message of the player half-way) and replayed at speed 0 runs five frames a tick where
# the recording ran one, and its tick lines are those of the recording but for the frame counts.
# The replay leaves no "debug.log".
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/speed.txt "1500 gamespeed 1\n")

execute_process(COMMAND ${SIM_RUN} --record ${WORK_DIR} --map Duel --ticks 3000 --speed 4 --orders skirmish
                        --orders ${WORK_DIR}/speed.txt --hash-every 100
  OUTPUT_VARIABLE recorded ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "recording failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks 3000 --speed 0 --hash-every 100
  OUTPUT_VARIABLE replayed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the replay failed (${result}): ${errors}")
endif()

if(NOT recorded MATCHES "\ntick 1000 frame 1000 " OR NOT replayed MATCHES "\ntick 1000 frame 5000 ")
  message(FATAL_ERROR "the two runs did not run at speeds 4 and 0:\n${recorded}\n---\n${replayed}")
endif()
if(NOT recorded MATCHES "chat 0 [^\n]* \\[2\\]\n" OR NOT replayed MATCHES "chat 0 [^\n]* \\[2\\]\n")
  message(FATAL_ERROR "the speed message did not run in both:\n${recorded}\n---\n${replayed}")
endif()
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" recorded_ticks "${recorded}")
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" replayed_ticks "${replayed}")
string(REGEX REPLACE "frame [0-9]+ " "" recorded_ticks "${recorded_ticks}")
string(REGEX REPLACE "frame [0-9]+ " "" replayed_ticks "${replayed_ticks}")
list(LENGTH recorded_ticks count)
if(NOT count EQUAL 30)
  message(FATAL_ERROR "expected 30 tick lines, got ${count}:\n${recorded}")
endif()
if(NOT recorded_ticks STREQUAL replayed_ticks OR replayed MATCHES "out of step")
  message(FATAL_ERROR "the replay at speed 0 went another way:\n${recorded}\n---\n${replayed}")
endif()
if(EXISTS ${WORK_DIR}/debug.log)
  message(FATAL_ERROR "a replay in step wrote debug.log")
endif()
message("recorded at speed 4 and replayed at speed 0: ${count} tick lines alike but for the frames")
