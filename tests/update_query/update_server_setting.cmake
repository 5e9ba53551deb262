cmake_minimum_required(VERSION 3.20)
# Which update-server settings the build takes: cmake -P this file. Each
# case configures the check in a process of its own, since a refused
# setting stops that process.
if(DEFINED HOST)
  include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/UpdateServer.cmake")
  ondrel_check_update_server("${HOST}" "${PORT}")
  return()
endif()

set(cases
  # host                  port   taken
  "update.mygame.com|8901|yes"
  "203.0.113.7|1|yes"
  "localhost|65535|yes"
  "UPDATE-1.example.com|8901|yes"
  "|8901|no"
  "http://update.mygame.com|8901|no"
  "update.mygame.com:9000|8901|no"
  "update.mygame.com/|8901|no"
  "update..mygame.com|8901|no"
  "-update.mygame.com|8901|no"
  "update.mygame.com.|8901|no"
  "update mygame.com|8901|no"
  "update.\"mygame\".com|8901|no"
  "update.mygame.com|0|no"
  "update.mygame.com|65536|no"
  "update.mygame.com|89o1|no"
  "update.mygame.com||no")
set(failures 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 host)
  list(GET parts 1 port)
  list(GET parts 2 taken)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DHOST=${host}" "-DPORT=${port}" -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got yes)
  else()
    set(got no)
  endif()
  if(NOT got STREQUAL taken)
    message("FAIL host '${host}' port '${port}': taken ${got}, wanted ${taken} ${err}")
    math(EXPR failures "${failures} + 1")
  elseif(got STREQUAL no AND NOT err MATCHES "ONDREL_UPDATE_(HOST|PORT)")
    message("FAIL host '${host}' port '${port}': the message names no setting: ${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failure(s)")
endif()
message("all passed")
