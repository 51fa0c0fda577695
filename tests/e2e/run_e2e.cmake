# One end-to-end test: GameKL started on a fresh copy of the program folder under the dummy
# drivers, driven by the step script NAME.steps (KL_SCRIPT), every step leaving a picture.
#   cmake -DGAME=.../GameKL -DPROGRAM_DIR=... -DSTEPS=.../NAME.steps -DOUT=... -DWORK=... -P run_e2e.cmake
#
# Lines "#% ..." of the script are for this runner (the game reads them as comments):
#   #% run             the steps below go to a new start of the game on the same folder
#   #% remove PATH     before this start, a file of the program folder is removed
#   #% status N        this start must end with status N (default 0)
#   #% exists PATH     after this start the file must be there
#   #% absent PATH     after this start it must not
#   #% log TEXT        the start's "script.log" must hold TEXT
#   #% allow-error-log this start may write "error.log" (without it, no "error.log" or
#                      "debug.log" may appear)
#   #% unchanged PATH  after this start the file holds the bytes it held before it
# With -DSETUP=FILE the cmake script FILE runs on the fresh folder before the first start (WORK
# and PROGRAM_DIR are set; further -D settings reach it too).
# Start 1 writes its log and pictures into OUT, start K into OUT/run-K.
cmake_minimum_required(VERSION 3.25)
foreach(var GAME PROGRAM_DIR STEPS OUT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_e2e.cmake needs -D${var}=...")
  endif()
endforeach()

# What a run of the game leaves in the program folder; the copy starts without it.
set(run_files nofirst.ctl menu.ctl demo.ctl listgia.lig rizud_game.aac error.log debug.log input.log
    keyboard.log language.ctl net.log move.log Users autosave GameKL EditKL)
file(REMOVE_RECURSE ${WORK} ${OUT})
file(MAKE_DIRECTORY ${WORK} ${OUT})
file(GLOB entries RELATIVE ${PROGRAM_DIR} ${PROGRAM_DIR}/*)
foreach(entry ${entries})
  if(NOT entry IN_LIST run_files)
    file(COPY ${PROGRAM_DIR}/${entry} DESTINATION ${WORK})
  endif()
endforeach()
# The program folder is the executable's: the game runs from the copy.
file(CREATE_LINK ${GAME} ${WORK}/GameKL COPY_ON_ERROR)
if(DEFINED SETUP)
  include(${SETUP})
endif()

# The script split into its starts, each with its runner lines.
file(STRINGS ${STEPS} lines ENCODING UTF-8)
set(run 1)
set(run_${run}_steps "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#% *run *$")
    math(EXPR run "${run} + 1")
    set(run_${run}_steps "")
  elseif(line MATCHES "^#% *([a-z-]+) *(.*)$")
    list(APPEND run_${run}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  else()
    string(APPEND run_${run}_steps "${line}\n")
  endif()
endforeach()

foreach(k RANGE 1 ${run})
  if(k EQUAL 1)
    set(out ${OUT})
  else()
    set(out ${OUT}/run-${k})
  endif()
  file(MAKE_DIRECTORY ${out})
  file(WRITE ${out}/steps.txt "${run_${k}_steps}")
  foreach(path IN LISTS run_${k}_remove)
    file(REMOVE ${WORK}/${path})
  endforeach()
  file(REMOVE ${WORK}/error.log ${WORK}/debug.log)
  foreach(path IN LISTS run_${k}_unchanged)
    string(MAKE_C_IDENTIFIER "${path}" key)
    file(SHA256 ${WORK}/${path} before_${key})
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env KL_SCRIPT=${out}/steps.txt KL_SCRIPT_OUT=${out} KL_SCRIPT_SHOTS=1
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ${WORK}/GameKL
    WORKING_DIRECTORY ${WORK}
    TIMEOUT 120
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(log "")
  if(EXISTS ${out}/script.log)
    file(READ ${out}/script.log log)
  endif()
  set(expected 0)
  if(DEFINED run_${k}_status)
    set(expected ${run_${k}_status})
  endif()
  if(NOT "${status}" STREQUAL "${expected}")
    message(FATAL_ERROR "start ${k}: status ${status}, expected ${expected}\n${log}\n${errors}")
  endif()
  if(NOT DEFINED run_${k}_allow-error-log)
    foreach(name error.log debug.log)
      if(EXISTS ${WORK}/${name})
        file(READ ${WORK}/${name} written)
        message(FATAL_ERROR "start ${k} wrote ${name}:\n${written}\n${log}")
      endif()
    endforeach()
  endif()
  foreach(path IN LISTS run_${k}_exists)
    if(NOT EXISTS ${WORK}/${path})
      message(FATAL_ERROR "start ${k}: no ${path} afterwards\n${log}")
    endif()
  endforeach()
  foreach(text IN LISTS run_${k}_log)
    string(FIND "${log}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "start ${k}: script.log does not hold \"${text}\"\n${log}")
    endif()
  endforeach()
  foreach(path IN LISTS run_${k}_unchanged)
    string(MAKE_C_IDENTIFIER "${path}" key)
    file(SHA256 ${WORK}/${path} after)
    if(NOT "${after}" STREQUAL "${before_${key}}")
      message(FATAL_ERROR "start ${k}: ${path} changed\n${log}")
    endif()
  endforeach()
  foreach(path IN LISTS run_${k}_absent)
    if(EXISTS ${WORK}/${path})
      message(FATAL_ERROR "start ${k}: ${path} is there afterwards\n${log}")
    endif()
  endforeach()
  message("start ${k} (${out}):\n${log}")
endforeach()
