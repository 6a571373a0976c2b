# dqv_add_component(<library> <folder> [<dependency>...])
#
# Compiles the sources below <folder> into <library>. Only that folder sees the dependencies' headers.
function(dqv_add_component library folder)
  string(MAKE_C_IDENTIFIER ${folder} objects)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${objects} OBJECT ${sources})
  target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${objects} PRIVATE ${ARGN})
  target_sources(${library} PRIVATE $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${library} PRIVATE ${ARGN})
endfunction()

# dqv_add_tests(<folder> [<dependency>...] [TOGETHER <word>])
#
# Builds the *_test.cpp files of <folder> into the program <folder>_tests. ctest runs each test in a process of its own.
# Tests with <word> in their name share something costly, and run in one process as the entry <folder>.<word>.
function(dqv_add_tests folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" TOGETHER "")
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE dqv_test_main ${arg_UNPARSED_ARGUMENTS})
  target_precompile_headers(${folder}_tests REUSE_FROM dqv_test_main)
  target_compile_options(${folder}_tests PRIVATE -O0)
  set_target_properties(${folder}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${folder})
  if(arg_TOGETHER)
    add_test(NAME ${folder}.${arg_TOGETHER} COMMAND ${folder}_tests --gtest_filter=*${arg_TOGETHER}*)
    set(others TEST_FILTER -*${arg_TOGETHER}*)
  endif()
  gtest_discover_tests(${folder}_tests TEST_PREFIX ${folder}. ${others} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# dqv_add_benchmark(<name> [<dependency>...])
#
# Builds <name>_bench.cpp into a program that scripts/bench finds by its name.
function(dqv_add_benchmark name)
  add_executable(${name}_bench ${name}_bench.cpp)
  target_link_libraries(${name}_bench PRIVATE DQv::PublicData dqv_measure ${ARGN})
endfunction()
