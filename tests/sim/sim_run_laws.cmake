# Runs one sample mission with sim_run --trace laws --players and checks the lines its laws and
# its end leave: -DMISSION=Outpost (the "Karvon Frontier" timer victory, still undecided at tick
# 7200), Conquest, Last Stand, Alliance or Trials (campaign "Law Trials"). The data is copied first,
# since the loading writes its lookup caches beside it; "error.log" must stay empty.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${PROGRAM_DIR}/Object ${PROGRAM_DIR}/Maps ${PROGRAM_DIR}/game.cfg DESTINATION ${WORK_DIR})

function(run_mission campaign ticks out)
  execute_process(COMMAND ${SIM_RUN} --data ${WORK_DIR} --map ${campaign} --campaign ${campaign} --mission ${MISSION}
                          --ticks ${ticks} --seed 7 --trace laws --players ${ARGN}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sim_run on ${MISSION} failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(expect output)
  foreach(line IN LISTS ARGN)
    string(FIND "${output}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${MISSION}: missing \"${line}\" in:\n${output}")
    endif()
  endforeach()
endfunction()

set(law "law tick")
if(MISSION STREQUAL "Outpost")
  # The victory law fires on the game second after the timer reaches 300.
  run_mission("Karvon Frontier" 7200 before)
  expect("${before}" "players end 0 name \"Commander\" race 2 state 0 " "players end 1 name \"Enemy\" race 1 state 0 ")
  run_mission("Karvon Frontier" 7224 after)
  expect("${after}"
    "${law} 1 mission \"Outpost\" law 0 action 50 timers shown System Timer"
    "${law} 7201 mission \"Outpost\" law 1 action 160 states 2 1 4 4 4 4 4 4"
    "players end 0 name \"Commander\" race 2 state 2 " "players end 1 name \"Enemy\" race 1 state 1 ")
elseif(MISSION STREQUAL "Conquest")
  # Won by destroying the enemy: the armies made by the laws meet, and "Team" of the raiders
  # at 0 gives the victory.
  run_mission("Law Trials" 1500 output)
  expect("${output}"
    "${law} 25 mission \"Conquest\" law 0 action 80 Мечник(0) in Citadel = 12"
    "${law} 25 mission \"Conquest\" law 0 action 80 Страж(1) in Camp = 4"
    "${law} 49 mission \"Conquest\" law 1 action 100 deferred orders 16"
    "mission \"Conquest\" law 2 action 160 states 2 1 4 4 4 4 4 4"
    "players end 0 name \"Commander\" race 2 state 2 "
    "players end 1 name \"Raiders\" race 1 state 1 ")
  if(NOT output MATCHES "players end 1 [^\n]* buildings 0 units 0 ")
    message(FATAL_ERROR "Conquest: the raiders are not all gone:\n${output}")
  endif()
elseif(MISSION STREQUAL "Last Stand")
  # Lost with the main building: the named keep falls, its trigger reads 0, the defeat follows
  # in the same second and the default rules give the besieger the victory.
  run_mission("Law Trials" 120 output)
  expect("${output}"
    "${law} 73 mission \"Last Stand\" law 0 action 90 Keep = 0"
    "${law} 73 mission \"Last Stand\" law 1 action 170 states 1 2 4 4 4 4 4 4"
    "players end 0 name \"Commander\" race 2 state 1 " "players end 1 name \"Besiegers\" race 1 state 2 ")
elseif(MISSION STREQUAL "Alliance")
  # Player sets and the joint victory: wood for one of player 0's allies, the rival's objects to
  # player 0, then with no enemy left player 0 and its ally win together.
  run_mission("Law Trials" 100 output)
  expect("${output}"
    "${law} 25 mission \"Alliance\" law 0 action 30 Wood(allies) = 1100"
    "${law} 49 mission \"Alliance\" law 1 action 210 Team(2) = 0, Team(0) = 8"
    "${law} 49 mission \"Alliance\" law 2 action 160 states 2 2 1 4 4 4 4 4"
    "players end 2 name \"Rival\" race 1 state 1 ")
elseif(MISSION STREQUAL "Trials")
  # Every other action and trigger kind, one step after another; the message goes out as a
  # chat line through the command stream.
  run_mission("Law Trials" 400 output --trace stream --hash-every 1)
  set(m "mission \"Trials\"")
  expect("${output}"
    "${law} 25 ${m} law 0 action 10 chat \"The trials begin.\""
    "chat 0 the trials begin."
    "${law} 25 ${m} law 0 action 15 counter \"Trials passed: \" shown 1 User1 = 0"
    "${law} 25 ${m} law 0 action 50 timers shown User Timer back"
    "${law} 25 ${m} law 0 action 20 User Timer back = 3"
    "${law} 25 ${m} law 0 action 20 User5 = 7"
    "${law} 49 ${m} law 1 action 20 Wood(0) = 1000"
    "${law} 49 ${m} law 1 action 30 Stones(0) = 550"
    "${law} 49 ${m} law 1 action 40 Minerals(0) = 150"
    "${law} 49 ${m} law 1 action 30 Energy(0) = 125"
    "${law} 49 ${m} law 1 action 48 User4 = 0"
    "${law} 73 ${m} law 3 action 80 Работник(0) in Post1 = 1"
    "${law} 97 ${m} law 2 action 80 Мечник(0) in Spawn = 3"
    "${law} 97 ${m} law 2 action 80 Тайное знание(0) = 1"
    "${law} 97 ${m} law 2 action 80 Работник(0) in User5 = 1"
    "${law} 97 ${m} law 3 action 80 Работник(0) in Post2 = 1"
    "${law} 97 ${m} law 4 action 140 selected 3"
    "${law} 97 ${m} law 4 action 105 deferred orders 3"
    "law 5 action 150 selected 0"
    "law 5 action 120 view 1615 -1 locked 1"
    "law 5 action 152 control locked 1"
    "law 5 action 110 pause frames 48"
    "law 6 action 125 view 1615 -1 locked 0"
    "law 6 action 154 control locked 0"
    "law 6 action 130 sound \"Maps/Trials\\Horn.wav\" played"
    "law 6 action 220 player 1 shown 1"
    "law 6 action 60 timers shown none counter shown 0"
    "law 7 action 156 player 1 computer player none"
    "law 7 action 180 player 1 computer player none"
    "law 7 action 181 player 1 computer player yes"
    "law 7 action 190 player 1 computer player yes"
    "law 7 action 200 player 1 computer player yes"
    "law 7 action 30 User1 = 6"
    "law 8 action 160 states 2 1 4 4 4 4 4 4"
    "players end 0 name \"Commander\" race 2 state 2 wood 1000 stone 550 minerals 150 energy 125 ")
  # The random number and its remainder by 7.
  if(NOT output MATCHES "law 1 action 45 User2 = ([0-9]+)\n")
    message(FATAL_ERROR "Trials: no random number:\n${output}")
  endif()
  math(EXPR remainder "${CMAKE_MATCH_1} % 7")
  expect("${output}" "law 1 action 47 User3 = ${remainder}")
  # The pause holds the 48 frames after its law tick that would have given a tick.
  if(NOT output MATCHES "law tick ([0-9]+) ${m} law 5 action 110")
    message(FATAL_ERROR "Trials: no pause")
  endif()
  set(paused ${CMAKE_MATCH_1})
  math(EXPR next "${paused} + 1")
  if(NOT output MATCHES "tick ${paused} frame ([0-9]+) " )
    message(FATAL_ERROR "Trials: no line for tick ${paused}")
  endif()
  set(first ${CMAKE_MATCH_1})
  if(NOT output MATCHES "tick ${next} frame ([0-9]+) ")
    message(FATAL_ERROR "Trials: no line for tick ${next}")
  endif()
  math(EXPR held "${CMAKE_MATCH_1} - ${first}")
  if(held LESS 49)
    message(FATAL_ERROR "Trials: the pause held ${held} frames between ticks ${paused} and ${next}")
  endif()
else()
  message(FATAL_ERROR "unknown mission ${MISSION}")
endif()

if(EXISTS ${WORK_DIR}/error.log)
  file(READ ${WORK_DIR}/error.log log)
  if(NOT log STREQUAL "")
    message(FATAL_ERROR "error.log is not empty:\n${log}")
  endif()
endif()
