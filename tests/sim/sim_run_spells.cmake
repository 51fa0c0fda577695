# Runs the spell scene on the sample map "Battle" twice for 2400 ticks: ten casters and ten
# fighters a side attack-move at each other, and the casters cast by themselves. Checks that
# casts happen, that each line names a tick, a caster, a spell of 42-50 and a target, and that
# both runs print the same casts.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

foreach(run 1 2)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Battle --scene spells --ticks 2400 --trace casts
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run --scene spells failed (${result}): ${errors}")
  endif()
  if(NOT output MATCHES "spells placed 40 units\n")
    message(FATAL_ERROR "the scene was not placed whole:\n${output}")
  endif()
  string(REGEX MATCHALL "[0-9]+ cast [01]:[0-9]+ spell [0-9]+ at [^\n]*\n" casts_${run} "${output}")
endforeach()
list(LENGTH casts_1 count)
if(count EQUAL 0)
  message(FATAL_ERROR "nobody cast a spell")
endif()
foreach(line IN LISTS casts_1)
  if(NOT line MATCHES "spell (4[2-9]|50) at ([0-8]:[0-9]+|cell -?[0-9]+ -?[0-9]+)\n")
    message(FATAL_ERROR "bad cast line: ${line}")
  endif()
endforeach()
if(NOT casts_1 STREQUAL casts_2)
  message(FATAL_ERROR "two runs cast differently")
endif()
message("${count} casts: ${casts_1}")
