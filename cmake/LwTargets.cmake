# Helpers that every folder uses to declare its tests, fuzz targets and benchmarks.

include(GoogleTest)

# lw_add_test(NAME SOURCES <files> LIBS <targets> [GUI] [LABELS <labels>])
# One GoogleTest program, registered with ctest case by case. GUI tests run under the offscreen platform
# and carry the label "gui" (ctest -L gui / -LE gui picks them or leaves them out).
function(lw_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT TARGET GTest::gmock)
    find_package(GTest REQUIRED)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest)
  # GCC 12 reports overlapping copies inside std::string's operator+ and uninitialised strings in aggregate
  # case tables, neither of which can happen (faults of that release); tests are written that way throughout.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
  if(NOT T_GUI)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # gtest_discover_tests flattens property lists, so each property takes one value: a GUI test is labelled
  # "gui" only (its test main selects the offscreen platform), any other test with its own label.
  set(labels ${T_LABELS})
  if(T_GUI)
    set(labels gui)
  endif()
  list(LENGTH labels count)
  if(count GREATER 1)
    message(FATAL_ERROR "lw_add_test(${name}): one label only")
  endif()
  lw_add_to_label_target(${name} ${labels})
  set(env "LW_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# lw_add_to_label_target(TARGET LABEL)
# Every test program joins the target lw_tests_<label>, so that a build can make the tests of some labels only.
function(lw_add_to_label_target target label)
  if(NOT TARGET lw_tests_${label})
    add_custom_target(lw_tests_${label})
  endif()
  add_dependencies(lw_tests_${label} ${target})
endfunction()

# lw_add_fuzzer(NAME SOURCES <files> LIBS <targets> CORPUS <dir> [MAX_LEN <bytes>] [SECONDS <s>] [LONG_INPUTS])
# With LW_FUZZ the target is a libFuzzer program; otherwise it links a small driver that replays the corpus.
# Either way ctest replays the committed corpus; with LW_FUZZ it also fuzzes for SECONDS (30 unless given) with
# inputs of at most MAX_LEN bytes (4,096 unless given). LONG_INPUTS lets the fuzzer try long inputs from the start
# (-len_control=0), for inputs whose interesting shapes are long: whole packets, files.
function(lw_add_fuzzer name)
  cmake_parse_arguments(F "LONG_INPUTS" "CORPUS;MAX_LEN;SECONDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(lw_fuzzers ${name})
  if(LW_FUZZ)
    if(NOT F_MAX_LEN)
      set(F_MAX_LEN 4096)
    endif()
    if(NOT F_SECONDS)
      set(F_SECONDS 30)
    endif()
    set(shape -max_len=${F_MAX_LEN})
    if(F_LONG_INPUTS)
      list(APPEND shape -len_control=0)
    endif()
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name}.replay COMMAND ${name} -runs=0 ${F_CORPUS})
    # New inputs go to a scratch folder in the build tree (the first folder named); the committed corpus stays as it is.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-artifacts ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    add_test(NAME ${name}.run COMMAND ${name} -max_total_time=${F_SECONDS} ${shape} -rss_limit_mb=2048 -timeout=10
             -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-artifacts/${name}-
             ${CMAKE_BINARY_DIR}/fuzz-corpus/${name} ${F_CORPUS})
    math(EXPR limit "${F_SECONDS} + 120")
    set_tests_properties(${name}.run PROPERTIES LABELS "fuzz;fuzz-run" TIMEOUT ${limit})
  else()
    target_link_libraries(${name} PRIVATE lw_fuzz_replay)
    add_test(NAME ${name}.replay COMMAND ${name} ${F_CORPUS})
  endif()
  set_tests_properties(${name}.replay PROPERTIES LABELS "fuzz" TIMEOUT 300)
endfunction()

# lw_add_bench(NAME SOURCES <files> LIBS <targets>)
function(lw_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    find_package(benchmark REQUIRED)
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# lw_add_child_dirs([EXCEPT <folders>])
# Adds every direct sub-folder of the current folder that has a CMakeLists.txt, but those named.
macro(lw_add_child_dirs)
  cmake_parse_arguments(_lw "" "" "EXCEPT" ${ARGN})
  file(GLOB _lw_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _lw_children)
  foreach(_lw_child ${_lw_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_lw_child}/CMakeLists.txt AND NOT _lw_child IN_LIST _lw_EXCEPT)
      add_subdirectory(${_lw_child})
    endif()
  endforeach()
endmacro()

# lw_add_core_library(NAME [DIR <folder>] LIBS <targets>)
# The library of a core/ folder (the current one, or DIR): a room's code without windows, every .cpp of the
# folder and nothing else, so that a file dropped into core/ lands in it and no other file does.
function(lw_add_core_library name)
  cmake_parse_arguments(C "" "DIR" "LIBS" ${ARGN})
  if(NOT C_DIR)
    set(C_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  elseif(NOT IS_ABSOLUTE ${C_DIR})
    set(C_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${C_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${C_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  if(C_LIBS)
    target_link_libraries(${name} PUBLIC ${C_LIBS})
  endif()
endfunction()
