# Saves the skirmish on "Duel" at tick 2000, then loads the save twice and plays on to tick 3000
# with the skirmish: both runs print the same tick lines, each with the digest of a save made
# there, and neither writes an "error.log" line. Then, at ticks 500 and 2000, a load gives the
# game back as saved: the digest of a save made right after the load is the saving run's.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 2001 --orders skirmish
                        --save-at 2000 ${WORK_DIR}/skirmish.kls --hash-every 1000
  OUTPUT_VARIABLE saved ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/skirmish.kls)
  message(FATAL_ERROR "the skirmish was not saved (${result}): ${errors}")
endif()
file(REMOVE ${WORK_DIR}/error.log)
foreach(run 1 2)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 3000 --load ${WORK_DIR}/skirmish.kls
                          --orders skirmish --hash save --hash-every 250
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the loaded game failed (${result}): ${errors}")
  endif()
  string(REGEX MATCHALL "tick [0-9]+ frame [^\n]* save [0-9a-f]+\n" lines_${run} "${output}")
endforeach()
list(LENGTH lines_1 count)
# The load restores tick 2000: the lines up to 3000.
if(count LESS 4)
  message(FATAL_ERROR "expected the tick lines after the load, got ${count}:\n${output}\n${errors}")
endif()
if(NOT lines_1 STREQUAL lines_2)
  message(FATAL_ERROR "two runs of the loaded game differ:\n${lines_1}\n---\n${lines_2}")
endif()
if(EXISTS ${WORK_DIR}/error.log)
  file(READ ${WORK_DIR}/error.log log)
  if(NOT log STREQUAL "")
    message(FATAL_ERROR "the load wrote error.log:\n${log}")
  endif()
endif()
foreach(at 500 2000)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks ${at} --orders skirmish
                          --save-at ${at} ${WORK_DIR}/at${at}.kls --hash save --hash-every ${at}
    OUTPUT_VARIABLE saved ERROR_VARIABLE errors RESULT_VARIABLE result)
  string(REGEX MATCH "tick ${at} frame [^\n]* save ([0-9a-f]+)" line "${saved}")
  set(expected "${CMAKE_MATCH_1}")
  if(NOT result EQUAL 0 OR expected STREQUAL "")
    message(FATAL_ERROR "the skirmish was not saved at ${at} (${result}):\n${saved}\n${errors}")
  endif()
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks ${at} --load ${WORK_DIR}/at${at}.kls
                          --orders skirmish --hash save --hash-every ${at}
    OUTPUT_VARIABLE loaded ERROR_VARIABLE errors RESULT_VARIABLE result)
  string(REGEX MATCH "tick ${at} frame [^\n]* save ([0-9a-f]+)" line "${loaded}")
  if(NOT result EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL expected)
    message(FATAL_ERROR "the game loaded at ${at} is not the saved one (${expected}):\n${loaded}\n${errors}")
  endif()
endforeach()
if(EXISTS ${WORK_DIR}/error.log)
  file(READ ${WORK_DIR}/error.log log)
  if(NOT log STREQUAL "")
    message(FATAL_ERROR "a load wrote error.log:\n${log}")
  endif()
endif()
message("${lines_1}")
