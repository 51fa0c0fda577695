# sim_run as a command-line tool: --help prints the usage with every option's description to
# the standard output and succeeds; a bad option or a map the catalogue lacks fails with a line
# that helps (the catalogue's names); a map is found by its folder's name as well as its own.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

function(run expected_result stdout_pattern stderr_pattern)
  execute_process(COMMAND ${SIM_RUN} ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL expected_result)
    message(FATAL_ERROR "sim_run ${ARGN}: status ${result}, not ${expected_result}\n${output}\n${errors}")
  endif()
  if(NOT output MATCHES "${stdout_pattern}")
    message(FATAL_ERROR "sim_run ${ARGN}: the output lacks \"${stdout_pattern}\":\n${output}")
  endif()
  if(NOT errors MATCHES "${stderr_pattern}")
    message(FATAL_ERROR "sim_run ${ARGN}: the errors lack \"${stderr_pattern}\":\n${errors}")
  endif()
endfunction()

run(0 "^usage: sim_run .*--type-life NAME=V +gives the type NAME V hit points.*--help +this text" "^$" --help)
run(0 "^usage: sim_run " "^$" --data ${WORK_DIR} -h)
run(2 "^$" "unknown option --bogus\nusage: sim_run .*sim_run --help describes the options" --bogus)
run(2 "^$" "--ticks needs a value" --data ${WORK_DIR} --map Duel --ticks)
run(2 "^$" "no map or campaign named \"Nowhere\" in [^\n]*Maps \\(maps [^\n]*\"Duel\"[^\n]*\"Four Corners\" \\(FourCorners\\)[^\n]*; campaigns [^\n]*\"Karvon Frontier\""
    --data ${WORK_DIR} --map Nowhere --ticks 1)
# By the catalogue's name and by the folder's: the same session.
run(0 "^tick 1 [^\n]*\ntick 2 " "" --data ${WORK_DIR} --map "Four Corners" --ticks 2 --seed 3)
execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map "Four Corners" --ticks 2 --seed 3 OUTPUT_VARIABLE by_name)
execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map FourCorners --ticks 2 --seed 3 OUTPUT_VARIABLE by_folder
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT by_folder STREQUAL by_name OR by_name STREQUAL "")
  message(FATAL_ERROR "--map FourCorners (${result}):\n${by_folder}\nis not --map \"Four Corners\":\n${by_name}")
endif()
