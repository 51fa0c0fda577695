# A unit of "Duel" ordered to two cells, the second with Shift held: the printed queue shows
# the first order alone after its tick and both from the second on (the test's pass expression).
set(ORDERS "2 order 0:6 2 cell 10 12\n3 order 0:6 2 cell 20 22 shift\n")
set(QUEUE 0:6)
set(TICKS 4)
include(${CMAKE_CURRENT_LIST_DIR}/sim_run_queue.cmake)
