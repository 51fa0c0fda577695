# Records the built-in skirmish on "Duel", then replays the history twice in one process at the
# highest speed; each replay stops before the history ends, so the second starts while the
# first still runs. The first replay is what a fresh process gives; the second must print the
# same tick lines, and neither may go out of step or write "debug.log": nothing the first
# session leaves behind (pools, lists, caches, pass counters, the generator) may change the
# second.
set(recorded_ticks 2400)
# Long enough for the two sides to see each other (from about tick 1500), and neither a whole
# number of the passes' 11- nor of their 20-tick cycles, so that a cycle carried over shows.
set(replayed_ticks 1990)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

execute_process(COMMAND ${SIM_RUN} --record ${WORK_DIR} --map Duel --ticks ${recorded_ticks} --orders skirmish
                        --hash-every 600
  OUTPUT_VARIABLE recorded ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "recording the skirmish failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks ${replayed_ticks} --speed 4 --runs 2
  OUTPUT_VARIABLE replayed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "replaying twice failed (${result}): ${errors}")
endif()

string(FIND "${replayed}" "run 2\n" second_at)
if(second_at LESS 0 OR NOT replayed MATCHES "^run 1\n")
  message(FATAL_ERROR "expected the lines of two runs:\n${replayed}")
endif()
string(SUBSTRING "${replayed}" 0 ${second_at} first)
string(SUBSTRING "${replayed}" ${second_at} -1 second)
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" first_ticks "${first}")
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" second_ticks "${second}")
list(LENGTH first_ticks count)
if(NOT count EQUAL replayed_ticks)
  message(FATAL_ERROR "the first replay printed ${count} tick lines, not ${replayed_ticks}:\n${first}")
endif()
if(NOT first_ticks STREQUAL second_ticks)
  # The first lines that differ tell where the second session parted.
  string(JOIN "" first_text ${first_ticks})
  string(JOIN "" second_text ${second_ticks})
  file(WRITE ${WORK_DIR}/first.txt "${first_text}")
  file(WRITE ${WORK_DIR}/second.txt "${second_text}")
  execute_process(COMMAND diff ${WORK_DIR}/first.txt ${WORK_DIR}/second.txt OUTPUT_VARIABLE difference)
  string(SUBSTRING "${difference}" 0 600 difference)
  message(FATAL_ERROR "the second replay went another way:\n${difference}")
endif()
if(replayed MATCHES "out of step")
  message(FATAL_ERROR "a replay went out of step:\n${replayed}")
endif()
if(EXISTS ${WORK_DIR}/debug.log)
  message(FATAL_ERROR "a replay in step wrote debug.log")
endif()
message("two replays in one process printed the same ${count} tick lines")
