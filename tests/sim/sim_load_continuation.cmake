# A game saved at tick T and loaded plays on as the uninterrupted game: every tick's hash from T
# on equals the uninterrupted run's, whether a fresh process loads the save (--restore puts back
# what no section holds: the random state, the draw sum and STATS_COUNTDOWN, as the saving run
# printed them) or a new session in the same process does (--reload-at). Scenarios: "Duel" with
# the skirmish saved at ticks 2000 and 2003, the battle scene at 300 and the spell scene at 200.
# Then, on "Duel": after a tree is used up (tick 2083) the route zones of a game loaded in a fresh
# process are the uninterrupted game's (the save digest holds them), and a unit that follows
# another when the game is saved still follows it after the load, with the orders of the script
# below the loaded tick not given again.
# TICKS: the ticks played after T (the sanitizer build plays fewer; the release build 3000).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
if(NOT TICKS)
  set(TICKS 3000)
endif()

function(run_sim out)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} ${ARGN}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run ${ARGN} failed (${result}):\n${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The lines of the output that start with one of the words, from tick `from` on (lines without a
# tick belong to the tick line before them).
function(lines_from out text from words)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(kept "")
  set(tick -1)
  foreach(line IN LISTS text)
    if(line MATCHES "^tick ([0-9]+) ")
      set(tick ${CMAKE_MATCH_1})
    endif()
    if(line MATCHES "^(${words}) " AND tick GREATER_EQUAL from)
      list(APPEND kept "${line}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

function(first_difference out a b)
  list(LENGTH a count_a)
  list(LENGTH b count_b)
  set(at 0)
  while(at LESS count_a AND at LESS count_b)
    list(GET a ${at} line_a)
    list(GET b ${at} line_b)
    if(NOT line_a STREQUAL line_b)
      set(${out} "line ${at}:\n  ${line_a}\n  ${line_b}" PARENT_SCOPE)
      return()
    endif()
    math(EXPR at "${at} + 1")
  endwhile()
  set(${out} "${count_a} and ${count_b} lines" PARENT_SCOPE)
endfunction()

# The uninterrupted run saves at T; a fresh process and a new session load the save.
function(check_continuation name at)
  math(EXPR end "${at} + ${TICKS}")
  run_sim(whole ${ARGN} --ticks ${end} --save-at ${at} ${WORK_DIR}/${name}.kls)
  if(NOT whole MATCHES "saved tick ${at} restore ([0-9]+:[0-9]+:-?[0-9]+)\n")
    message(FATAL_ERROR "${name}: not saved at ${at}:\n${whole}")
  endif()
  set(restore ${CMAKE_MATCH_1})
  lines_from(expected "${whole}" ${at} "tick")
  list(LENGTH expected count)
  if(count LESS 100)
    message(FATAL_ERROR "${name}: only ${count} tick lines from ${at}")
  endif()

  run_sim(fresh ${ARGN} --ticks ${end} --load ${WORK_DIR}/${name}.kls --restore ${restore})
  lines_from(loaded "${fresh}" ${at} "tick")
  if(NOT loaded STREQUAL expected)
    first_difference(where "${expected}" "${loaded}")
    message(FATAL_ERROR "${name}: loaded in a fresh process, the game parts from the saved one at ${where}")
  endif()

  # The same process: the tick line of T comes twice, before the save and after the load.
  run_sim(again ${ARGN} --ticks ${end} --reload-at ${at} ${WORK_DIR}/${name}_again.kls)
  lines_from(reloaded "${again}" ${at} "tick")
  list(GET expected 0 saved_line)
  if(NOT reloaded STREQUAL "${saved_line};${expected}")
    first_difference(where "${saved_line};${expected}" "${reloaded}")
    message(FATAL_ERROR "${name}: loaded into a new session, the game parts from the saved one at ${where}")
  endif()
  message("${name}: ${count} ticks from ${at} alike")
endfunction()

check_continuation(duel_2000 2000 --map Duel --orders skirmish)
check_continuation(duel_2003 2003 --map Duel --orders skirmish)
check_continuation(battle_300 300 --map Battle --scene battle)
check_continuation(spells_200 200 --map Battle --scene spells)

# The route zones after the tree at tick 2083 is used up: a fresh process loads the save, so
# only the session itself can have put the zones' rebuilding in.
run_sim(whole --map Duel --orders skirmish --ticks 2100 --save-at 2000 ${WORK_DIR}/zones.kls --hash save
              --hash-every 100)
string(REGEX MATCH "saved tick 2000 restore ([0-9:-]+)" ignored "${whole}")
set(restore ${CMAKE_MATCH_1})
run_sim(fresh --map Duel --orders skirmish --ticks 2100 --load ${WORK_DIR}/zones.kls --restore ${restore}
              --hash save --hash-every 100)
string(REGEX MATCH "tick 2100 [^\n]* save [0-9a-f]+" expected "${whole}")
string(REGEX MATCH "tick 2100 [^\n]* save [0-9a-f]+" loaded "${fresh}")
if(expected STREQUAL "" OR NOT loaded STREQUAL expected)
  message(FATAL_ERROR "the route zones of the loaded game differ after the tree is used up:\n${expected}\n${loaded}")
endif()

# Worker 0:3 follows worker 0:2 from tick 20; the game is saved at 200; 0:2 walks off at 300.
file(WRITE ${WORK_DIR}/follow.txt "20 order 0:3 2 object 0:2\n300 order 0:2 2 cell 26 32\n")
set(follow --map Duel --ticks 400 --trace stream --orders ${WORK_DIR}/follow.txt --trace 0:3)
run_sim(whole ${follow} --save-at 200 ${WORK_DIR}/follow.kls)
string(REGEX MATCH "saved tick 200 restore ([0-9:-]+)" ignored "${whole}")
set(restore ${CMAKE_MATCH_1})
run_sim(fresh ${follow} --load ${WORK_DIR}/follow.kls --restore ${restore})
lines_from(expected "${whole}" 200 "tick|trace 0:3|stream")
lines_from(loaded "${fresh}" 200 "tick|trace 0:3|stream")
if(NOT loaded STREQUAL expected)
  first_difference(where "${expected}" "${loaded}")
  message(FATAL_ERROR "the loaded follower parts from the saved game at ${where}")
endif()
if(NOT fresh MATCHES "trace end after [0-9]+ ticks: trace 0:3 code 2 [^\n]* cell ([0-9]+ [0-9]+)"
   OR CMAKE_MATCH_1 STREQUAL "26 19")
  message(FATAL_ERROR "the loaded follower did not follow:\n${fresh}")
endif()
