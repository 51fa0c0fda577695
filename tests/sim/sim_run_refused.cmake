# A unit of "Duel" ordered to attack itself: the order is refused with a line, the queue keeps
# its default command and the run goes on to its last tick (the test's pass expression).
set(ORDERS "1 order 0:6 4 object 0:6\n2 issue 0:6 1 2 4 object 0:6\n")
set(QUEUE 0:6)
set(TICKS 3)
include(${CMAKE_CURRENT_LIST_DIR}/sim_run_queue.cmake)
