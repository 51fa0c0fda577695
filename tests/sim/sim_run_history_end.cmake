# The end of a replay's recorded turns. Both runs replay a session of "Duel" with two moves (at
# ticks 30 and 200) while the player gives two orders of his own: one at tick 100, while
# recorded turns remain (dropped: the replay must go as recorded), and one at tick 800, after
# the last recorded turn (it runs: the player plays on from there).
# - Without the frame history, execute + save ("--replay-save") first saves "Save/debug.kls" and
#   then records on into the same history: a second replay of it gives the same tick lines,
#   the player's later order included.
# - With the frame history the history is left as it was and no game is saved.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/orders.txt "30 order 0:6 2 cell 30 30\n200 order 0:7 2 cell 40 40\n")
file(WRITE ${WORK_DIR}/player.txt "100 order 0:6 2 cell 10 10\n800 order 0:7 2 cell 44 44\n")

function(run_sim out)
  execute_process(COMMAND ${SIM_RUN} ${ARGN} --hash-every 50 --trace stream
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run ${ARGN} failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The tick and stream lines of `text` up to tick `last` (all with -1).
function(lines_of out text last)
  string(REGEX MATCHALL "(tick [0-9]+ frame [^\n]*|stream tick [^\n]*)\n" lines "${text}")
  set(kept "")
  foreach(line ${lines})
    string(REGEX MATCH "tick ([0-9]+)" tick "${line}")
    if(last LESS 0 OR CMAKE_MATCH_1 LESS_EQUAL last)
      string(APPEND kept "${line}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

function(check_player_orders name text)
  if(text MATCHES "x 10 y 10 " OR NOT text MATCHES "stream tick 800 [^\n]* x 44 y 44 ")
    message(FATAL_ERROR "${name}: the order at tick 100 must be dropped, the one at tick 800 must run:\n${text}")
  endif()
endfunction()

foreach(frames OFF ON)
  set(frame_option "")
  if(frames)
    set(frame_option --frame-history)
  endif()
  file(REMOVE_RECURSE ${WORK_DIR}/Save)
  file(REMOVE ${WORK_DIR}/keyboard.log ${WORK_DIR}/input.log ${WORK_DIR}/debug.log)
  run_sim(recorded --record ${WORK_DIR} ${frame_option} --map Duel --ticks 1000 --orders ${WORK_DIR}/orders.txt)
  file(SIZE ${WORK_DIR}/keyboard.log recorded_size)
  if(frames)
    run_sim(replayed --replay ${WORK_DIR} --frame-history --ticks 1500 --orders ${WORK_DIR}/player.txt)
  else()
    run_sim(replayed --replay-save ${WORK_DIR} --ticks 1500 --orders ${WORK_DIR}/player.txt)
  endif()
  check_player_orders("frame history ${frames}" "${replayed}")
  # Up to the player's own order the replay went as recorded.
  lines_of(recorded_lines "${recorded}" 750)
  lines_of(replayed_lines "${replayed}" 750)
  if(NOT recorded_lines STREQUAL replayed_lines OR replayed MATCHES "out of step" OR EXISTS ${WORK_DIR}/debug.log)
    message(FATAL_ERROR "frame history ${frames}: the replay went another way:\n${recorded}\n---\n${replayed}")
  endif()
  file(SIZE ${WORK_DIR}/keyboard.log replayed_size)
  if(frames)
    if(NOT replayed_size EQUAL recorded_size OR EXISTS ${WORK_DIR}/Save/debug.kls)
      message(FATAL_ERROR "with the frame history the history must stay (${recorded_size} bytes, now "
                          "${replayed_size}) and no game be saved")
    endif()
  else()
    file(SIZE ${WORK_DIR}/Save/debug.kls saved_size)
    if(NOT replayed_size GREATER recorded_size OR NOT saved_size GREATER 0)
      message(FATAL_ERROR "execute + save must save Save/debug.kls and append the player's turn "
                          "(${recorded_size} bytes, now ${replayed_size})")
    endif()
    # The history now holds the player's turn too: a plain replay goes the same way throughout.
    run_sim(again --replay ${WORK_DIR} --ticks 1500)
    check_player_orders("the second replay" "${again}")
    lines_of(replayed_lines "${replayed}" -1)
    lines_of(again_lines "${again}" -1)
    if(NOT replayed_lines STREQUAL again_lines OR again MATCHES "out of step" OR EXISTS ${WORK_DIR}/debug.log)
      message(FATAL_ERROR "the appended history replays another way:\n${replayed}\n---\n${again}")
    endif()
  endif()
endforeach()
message("execute + save saved the game and recorded on; with the frame history the player played on")
