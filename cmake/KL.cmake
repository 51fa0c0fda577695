# Helpers shared by every folder's CMakeLists.txt.
set_property(GLOBAL PROPERTY KL_ALL_LIBRARIES "")

# kl_library(name [DEPS lib...]): a static library of every .cpp in the calling folder.
function(kl_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KL_ALL_LIBRARIES ${name})
endfunction()

# kl_test(name LIBS lib... [SOURCES extra...] [SAMPLE_DATA filter] [DEMO_DATA filter] [OWN_MAIN]): a
# GoogleTest program of every *_test.cpp in the calling folder, registered test by test with
# CTest. The tests that match the GoogleTest filter SAMPLE_DATA read the generated sample data of
# the program folder: they require the sample_data fixture (tests/CMakeLists.txt), so CTest
# generates the data first. Those that match DEMO_DATA also play the demo the build records
# (fixture demo_data). OWN_MAIN: the program brings its own main (one that makes the
# QApplication, say) instead of GoogleTest's.
function(kl_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "SAMPLE_DATA;DEMO_DATA" "LIBS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${sources} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    KL_TEST_OUTPUT_DIR="${KL_TEST_OUTPUT_DIR}"
    KL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KL_PROGRAM_DIR="${KL_PROGRAM_DIR}")
  set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;QT_QPA_PLATFORM=offscreen")
  if(ARG_SAMPLE_DATA)
    set(sample "${ARG_SAMPLE_DATA}")
    set(others "-${ARG_SAMPLE_DATA}")
    if(ARG_DEMO_DATA)
      set(sample "${ARG_SAMPLE_DATA}-${ARG_DEMO_DATA}")
      set(others "-${ARG_SAMPLE_DATA}:${ARG_DEMO_DATA}")
      # One name: the demo's fixture needs the sample data itself (a list would not reach the tests).
      set(demo_fixtures sample_data)
      if(TARGET sim_run)
        set(demo_fixtures demo_data)
      endif()
      gtest_discover_tests(${name} TEST_FILTER "${ARG_DEMO_DATA}"
        PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED "${demo_fixtures}"
        DISCOVERY_TIMEOUT 60)
    endif()
    gtest_discover_tests(${name} TEST_FILTER "${others}"
      PROPERTIES ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name} TEST_FILTER "${sample}"
      PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED sample_data
      DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
