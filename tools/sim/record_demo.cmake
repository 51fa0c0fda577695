# Records the demo of the sample data: the built-in skirmish on "Duel" at game speed 4 (the speed
# the demo plays at), with both history files, into "Demo/demo.hsr" (the command history) and
# "Demo/demo.inp" (the frame history) of the program folder. The session runs in WORK_DIR, a
# copy of the data, so that nothing of it lands in the program folder; the tick lines of the
# recording stay there in "recorded.txt" for the demo's replay test.
#   cmake -DSIM_RUN=... -DPROGRAM_DIR=... -DWORK_DIR=... [-DDEMO_TICKS=N] -P record_demo.cmake
if(NOT DEFINED DEMO_TICKS)
  set(DEMO_TICKS 3600)  # two and a half game minutes: the first attack included
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
execute_process(COMMAND ${SIM_RUN} --record ${WORK_DIR} --frame-history --map Duel --ticks ${DEMO_TICKS} --speed 4
                        --orders skirmish --hash-every 100
  OUTPUT_FILE ${WORK_DIR}/recorded.txt ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "recording the demo failed (${result}): ${errors}")
endif()
foreach(name keyboard.log input.log)
  if(NOT EXISTS ${WORK_DIR}/${name})
    message(FATAL_ERROR "recording the demo wrote no ${name}")
  endif()
endforeach()
file(SIZE ${WORK_DIR}/input.log frames)
if(frames LESS DEMO_TICKS)
  message(FATAL_ERROR "the demo's frame history holds ${frames} bytes for ${DEMO_TICKS} ticks")
endif()
file(MAKE_DIRECTORY ${PROGRAM_DIR}/Demo)
file(COPY_FILE ${WORK_DIR}/keyboard.log ${PROGRAM_DIR}/Demo/demo.hsr)
file(COPY_FILE ${WORK_DIR}/input.log ${PROGRAM_DIR}/Demo/demo.inp)
