# Runs sim_run on the sample map "Duel" with a worker of the east (0:6) told to build a hut (type
# 36) at cell 40 46, tracing the site (the next object of pool 0, 0:12). The worker walks there,
# puts up the site at one hit point and strikes it until it stands at full hit points; the
# summary line, which the calling test's pass expression reads, shows the finished hut.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt "1 issue 0:6 0 2 1 cell 40 46 type 36\n")

execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 600 --seed 7
                        --orders ${WORK_DIR}/orders.txt --trace 0:12
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sim_run failed (${result}): ${errors}")
endif()
if(NOT output MATCHES "trace 0:12 [^\n]* cell 40 46 hp 1 of [0-9]+ built 1 ")
  message(FATAL_ERROR "the site was not put up at one hit point:\n${output}")
endif()
string(REGEX MATCH "trace end after [^\n]*" summary "${output}")
message("${summary}")
