# Runs sim_run on the sample map "Duel": two runs of 48 ticks give the same lines, and at game
# speed 0 three ticks take 15 frames. The data is copied first, since the loading writes its
# lookup caches beside it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

function(run_sim out)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel ${ARGN}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run ${ARGN} failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

run_sim(first --ticks 48 --seed 7)
run_sim(second --ticks 48 --seed 7)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs differ:\n${first}\n----\n${second}")
endif()
string(REGEX MATCHALL "tick [0-9]+ frame" ticks "${first}")
list(LENGTH ticks count)
if(NOT count EQUAL 48)
  message(FATAL_ERROR "expected 48 tick lines, got ${count}:\n${first}")
endif()

run_sim(slow --ticks 3 --speed 0 --seed 7)
if(NOT slow MATCHES "tick 3 frame 15 " OR slow MATCHES "tick 4 ")
  message(FATAL_ERROR "speed 0 should give 3 ticks in 15 frames:\n${slow}")
endif()
run_sim(inline --ticks 3 --speed 0 --path inline --seed 7)
if(NOT inline MATCHES "tick 3 frame 3 ")
  message(FATAL_ERROR "the inline path ticks every frame:\n${inline}")
endif()

# Orders: full speed from the start, a menu pause of 10 frames at tick 5, a bad line skipped.
file(WRITE ${WORK_DIR}/orders.txt "0 speed 9  # held at 4\n5 pause 10\nnot an order\n")
run_sim(ordered --ticks 6 --seed 7 --orders ${WORK_DIR}/orders.txt)
if(NOT ordered MATCHES "tick 5 frame 5 " OR NOT ordered MATCHES "tick 6 frame 16 ")
  message(FATAL_ERROR "the orders did not hold the game:\n${ordered}")
endif()
execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 1 --orders no-such-script
  RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
if(missing EQUAL 0)
  message(FATAL_ERROR "an unknown order script must be refused")
endif()
