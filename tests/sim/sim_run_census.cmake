# Runs sim_run --census on the sample map "Duel" for one tick: the main pool holds the off-map
# neutral object in slot 0 and the map's objects after it, the other pools are empty, and the
# loading wrote nothing to "error.log". The data is copied first, since the loading writes its
# lookup caches beside it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map Duel --ticks 1 --seed 7 --census
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sim_run --census failed (${result}): ${errors}")
endif()

# Pool, then "count live dying free" and the live objects of kinds 0 to 5. The main pool: the
# neutral off-map object, the two stores and the tower, the players' two off-map main objects
# (buildings), the six workers (units).
set(expected
  "census pool 0 count 12 live 12 dying 0 free 0 kinds 0 0 0 6 6 0"
  "census pool 1 count 0 live 0 dying 0 free 0 kinds 0 0 0 0 0 0"
  "census pool 2 count 0 live 0 dying 0 free 0 kinds 0 0 0 0 0 0"
  "census pool 3 count 0 live 0 dying 0 free 0 kinds 0 0 0 0 0 0"
  "census pool 4 count 0 live 0 dying 0 free 0 kinds 0 0 0 0 0 0")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing \"${line}\" in:\n${output}")
  endif()
endforeach()

if(EXISTS ${WORK_DIR}/error.log)
  file(READ ${WORK_DIR}/error.log log)
  if(NOT log STREQUAL "")
    message(FATAL_ERROR "error.log is not empty:\n${log}")
  endif()
endif()
