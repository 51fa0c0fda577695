# Runs sim_run on the sample map "Duel" with a worker of the west (0:2, standing west of the wall
# of trees in column 26, rows 18 to 29) sent to a cell east of the wall, tracing it every tick.
# Checks that two runs print the same lines, that the worker moves one cell at a time (at most
# one row and one column a step), never stands in the wall and goes round its northern end
# (above row 18); then prints the summary line, which the calling test's pass expression reads
# (only when every check above held).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt "1 order 0:2 2 cell 26 32\n")

function(run_walk out)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 600 --seed 7
                          --orders ${WORK_DIR}/orders.txt --trace 0:2
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

run_walk(first)
run_walk(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs differ:\n${first}\n----\n${second}")
endif()

string(REGEX MATCHALL "trace 0:2 code [^\n]* cell [0-9]+ [0-9]+" lines "${first}")
set(last_row "")
set(north FALSE)
foreach(line IN LISTS lines)
  string(REGEX MATCH "cell ([0-9]+) ([0-9]+)$" cell "${line}")
  set(row ${CMAKE_MATCH_1})
  set(column ${CMAKE_MATCH_2})
  if(column EQUAL 26 AND row GREATER_EQUAL 18 AND row LESS_EQUAL 29)
    message(FATAL_ERROR "the worker stands in the wall: ${line}")
  endif()
  if(row LESS 18)
    set(north TRUE)
  endif()
  if(NOT last_row STREQUAL "")
    math(EXPR dr "${row} - ${last_row}")
    math(EXPR dc "${column} - ${last_column}")
    if(dr GREATER 1 OR dr LESS -1 OR dc GREATER 1 OR dc LESS -1)
      message(FATAL_ERROR "a jump from ${last_row} ${last_column} to ${row} ${column}")
    endif()
  endif()
  set(last_row ${row})
  set(last_column ${column})
endforeach()
if(NOT north)
  message(FATAL_ERROR "the worker did not go round the northern end of the wall:\n${first}")
endif()
string(REGEX MATCH "trace end after [^\n]*" summary "${first}")
message("${summary}")
