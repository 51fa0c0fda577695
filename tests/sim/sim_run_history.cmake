# Records a session on "Duel" into a data folder of its own (two moves given as the player
# gives them, through the command stream), replays it, and compares the tick lines of both:
# they must be equal, and the replay must leave no "debug.log". Then the draw sum of the first
# recorded turn is changed: the replay stops out of step at that turn's tick with one
# "debug.log" record. Last, the built-in skirmish is recorded for 14,400 ticks and replayed.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt "30 order 0:6 2 cell 30 30\n200 order 0:7 2 cell 40 40\n")

execute_process(COMMAND ${SIM_RUN} --record ${WORK_DIR} --map Duel --ticks 2000 --orders ${WORK_DIR}/orders.txt
                        --hash-every 50
  OUTPUT_VARIABLE recorded ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "recording failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks 2000 --hash-every 50
  OUTPUT_VARIABLE replayed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the replay failed (${result}): ${errors}")
endif()
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" recorded_ticks "${recorded}")
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" replayed_ticks "${replayed}")
list(LENGTH recorded_ticks count)
if(count LESS 40)
  message(FATAL_ERROR "expected a tick line every 50 ticks, got ${count}:\n${recorded}")
endif()
if(NOT recorded_ticks STREQUAL replayed_ticks)
  message(FATAL_ERROR "the replay went another way:\n${recorded}\n---\n${replayed}")
endif()
if(EXISTS ${WORK_DIR}/debug.log)
  message(FATAL_ERROR "a replay in step wrote debug.log")
endif()

# The first turn block follows the header (seed, game mode, three names, local player) and the
# eight 39-byte lobby slots; its draw sum is its third word.
file(READ ${WORK_DIR}/keyboard.log head HEX LIMIT 512)
set(offset 8)
foreach(name 1 2 3)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${head}" ${at} 4 length_hex)
  string(SUBSTRING "${length_hex}" 0 2 low)
  string(SUBSTRING "${length_hex}" 2 2 high)
  math(EXPR length "0x${high}${low}")
  math(EXPR offset "${offset} + 2 + ${length}")
endforeach()
math(EXPR block "${offset} + 4 + 8 * 39")
math(EXPR at "${block} * 2")
string(SUBSTRING "${head}" ${at} 8 tick_hex)
string(SUBSTRING "${tick_hex}" 0 2 b0)
string(SUBSTRING "${tick_hex}" 2 2 b1)
math(EXPR first_tick "0x${b1}${b0}")
math(EXPR sum_at "${block} + 8")
execute_process(COMMAND sh -c "printf '\\377\\377\\377\\177' | dd of=${WORK_DIR}/keyboard.log bs=1 seek=${sum_at} conv=notrunc 2>/dev/null"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not change the history")
endif()
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks 2000 --hash-every 50
  OUTPUT_VARIABLE damaged ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT damaged MATCHES "replay out of step at tick ([0-9]+)\n")
  message(FATAL_ERROR "the changed history was not noticed:\n${damaged}\n${errors}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL first_tick)
  message(FATAL_ERROR "out of step at tick ${CMAKE_MATCH_1}, the changed turn is at ${first_tick}")
endif()
file(STRINGS ${WORK_DIR}/debug.log records REGEX "summ_rnd")
list(LENGTH records debug_lines)
if(NOT debug_lines EQUAL 1)
  message(FATAL_ERROR "expected one debug.log record, got ${debug_lines}")
endif()

# The built-in skirmish for ten game minutes, recorded and replayed: the same tick lines.
file(REMOVE ${WORK_DIR}/keyboard.log ${WORK_DIR}/debug.log)
execute_process(COMMAND ${SIM_RUN} --record ${WORK_DIR} --map Duel --ticks 14400 --orders skirmish --hash-every 600
  OUTPUT_VARIABLE recorded ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "recording the skirmish failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks 14400 --hash-every 600
  OUTPUT_VARIABLE replayed ERROR_VARIABLE errors RESULT_VARIABLE result)
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" recorded_ticks "${recorded}")
string(REGEX MATCHALL "tick [0-9]+ frame [^\n]*\n" replayed_ticks "${replayed}")
list(LENGTH recorded_ticks skirmish_count)
if(skirmish_count LESS 24 OR NOT recorded_ticks STREQUAL replayed_ticks OR EXISTS ${WORK_DIR}/debug.log)
  message(FATAL_ERROR "the skirmish replay went another way:\n${recorded}\n---\n${replayed}")
endif()

# The same history replayed with other data (the swordsmen's hit points changed): the game goes
# another way from the first fight, and a later turn notices it, once.
execute_process(COMMAND ${SIM_RUN} --replay ${WORK_DIR} --ticks 14400 --hash-every 600 --type-life "Мечник=7"
  OUTPUT_VARIABLE changed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT changed MATCHES "replay out of step at tick ([0-9]+)\n")
  message(FATAL_ERROR "the changed data was not noticed:\n${changed}\n${errors}")
endif()
set(changed_tick ${CMAKE_MATCH_1})
if(NOT changed_tick GREATER first_tick)
  message(FATAL_ERROR "the changed data was noticed at tick ${changed_tick}, before any fight")
endif()
file(STRINGS ${WORK_DIR}/debug.log records REGEX "summ_rnd")
list(LENGTH records debug_lines)
if(NOT debug_lines EQUAL 1)
  message(FATAL_ERROR "expected one debug.log record for the changed data, got ${debug_lines}")
endif()
message("recorded and replayed ${count} tick lines alike; the changed turn at tick ${first_tick} was noticed; "
        "the skirmish replayed ${skirmish_count} tick lines alike; with other hit points it went out of step "
        "at tick ${changed_tick}")
