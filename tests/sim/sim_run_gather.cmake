# Runs sim_run on the sample map "Duel" for 7200 ticks (five game minutes) with every worker
# sent to the nearest tree at tick 1, printing the players' stocks every 480 ticks. Checks that
# both players get a line each time, that no stock ever falls, and that each player's total of
# wood, stone and minerals grows from every line to the next: gatherers that stall for 20 game
# seconds show. The data is copied
# first, since the loading writes its lookup caches beside it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 7200 --seed 7 --orders gather
                        --print stocks:480
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sim_run --orders gather failed (${result}): ${errors}")
endif()
if(NOT output MATCHES "gather ordered [1-9][0-9]* workers\n")
  message(FATAL_ERROR "no worker was sent gathering:\n${errors}")
endif()

string(REGEX MATCHALL "[0-9]+ stocks [0-9]+ wood -?[0-9]+ stone -?[0-9]+ minerals -?[0-9]+ energy -?[0-9]+\n"
       lines "${output}")
foreach(player 0 1)
  set(count 0)
  set(first "")
  set(last "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9]+) stocks ${player} wood (-?[0-9]+) stone (-?[0-9]+) minerals (-?[0-9]+) energy")
      continue()
    endif()
    set(tick ${CMAKE_MATCH_1})
    set(now ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    math(EXPR total "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3} + ${CMAKE_MATCH_4}")
    if(NOT last STREQUAL "")
      foreach(k 0 1 2)
        list(GET now ${k} a)
        list(GET last ${k} b)
        if(a LESS b)
          message(FATAL_ERROR "player ${player}: a stock fell at tick ${tick}: ${line}")
        endif()
      endforeach()
      if(NOT total GREATER last_total)
        message(FATAL_ERROR "player ${player}: nothing was delivered in the 480 ticks to ${tick}:\n${lines}")
      endif()
    else()
      set(first ${total})
    endif()
    set(last ${now})
    set(last_total ${total})
    math(EXPR count "${count} + 1")
  endforeach()
  # Tick 0 and every 480th tick to 7200.
  if(NOT count EQUAL 16)
    message(FATAL_ERROR "player ${player}: expected 16 stock lines, got ${count}:\n${lines}")
  endif()
  if(NOT last_total GREATER first)
    message(FATAL_ERROR "player ${player}: the stocks did not grow (${first} at the start, ${last_total} at the end)")
  endif()
  message("player ${player}: stocks ${first} at the start, ${last_total} at the end")
endforeach()
