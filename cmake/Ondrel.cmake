# Shared settings and helpers for the project's own targets.

# Narrow literals are code page 936 bytes; the sources stay UTF-8.
function(ondrel_target_options target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-finput-charset=UTF-8 -fexec-charset=GBK -Wall -Wextra>)
  if(CMAKE_CROSSCOMPILING)
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
      _WIN32_WINNT=0x0601 WINVER=0x0601 STRICT)
  endif()
endfunction()

# A subsystem library: every .cpp of the folder except the entry files
# (*Main.cpp), which belong to the executables.
function(ondrel_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "Main\\.cpp$")
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  ondrel_target_options(${name})
endfunction()

# Every test command runs under this: it fails a test whose Wine programs
# reported a heap fault, also where the test hides their standard error.
set(ONDREL_HEAP_CHECKED bash "${CMAKE_SOURCE_DIR}/tools/heap-checked.sh")

# ondrel_test_environment(test [VAR=value...]): the environment a test of
# this tree runs in, where its sources and its build are (the scripts and
# programs that need it stop with a message naming what is missing), and
# any more variables of its own.
function(ondrel_test_environment test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "ONDREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ONDREL_BINARY_DIR=${CMAKE_BINARY_DIR}" ${ARGN})
endfunction()

# ondrel_add_test(NAME n SOURCES ... [LIBS ...] [RC file] [GUI] [TIMEOUT s])
# One test program, run by CTest under Wine through the emulator wrapper.
function(ondrel_add_test)
  cmake_parse_arguments(T "GUI" "NAME;RC;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(srcs ${T_SOURCES})
  if(T_RC)
    list(APPEND srcs ${T_RC})
  endif()
  add_executable(${T_NAME} ${srcs})
  ondrel_target_options(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} testsupport)
  target_include_directories(${T_NAME} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
  add_test(NAME ${T_NAME} COMMAND ${ONDREL_HEAP_CHECKED} "${CMAKE_BINARY_DIR}/wine-run" $<TARGET_FILE:${T_NAME}>
    --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(labels ${T_LABELS})
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}")
  ondrel_test_environment(${T_NAME})
endfunction()

# A plain Windows program used by the tests (a fake setup program, a dialog
# driver): no test framework, built beside the tests.
function(ondrel_test_tool name)
  add_executable(${name} ${ARGN})
  ondrel_target_options(${name})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
endfunction()
