# The update server's address, a setting of the build: the template installer
# asks this host and port which package to download. A publisher sets them
# once when configuring (-DONDREL_UPDATE_HOST=... -DONDREL_UPDATE_PORT=...).

# Stops the configuration on anything the installer could not connect to.
# The connection is plain IPv4 TCP: a bare host name or a dotted address,
# no scheme, no path, no port in the host.
function(ondrel_check_update_server host port)
  if(NOT host MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$" OR host MATCHES "\\.\\.")
    message(FATAL_ERROR "ONDREL_UPDATE_HOST \"${host}\" is no host name or IPv4 address "
      "(give it bare, such as update.mygame.com or 203.0.113.7, without http:// or :port)")
  endif()
  if(NOT port MATCHES "^[0-9]+$" OR port LESS 1 OR port GREATER 65535)
    message(FATAL_ERROR "ONDREL_UPDATE_PORT \"${port}\" is no TCP port (1 to 65535)")
  endif()
endfunction()
if(CMAKE_SCRIPT_MODE_FILE)
  return() # the check alone, for its test
endif()

set(ONDREL_UPDATE_HOST "update.example.com" CACHE STRING
  "Host name or IPv4 address of the update server the installer asks")
set(ONDREL_UPDATE_PORT 8901 CACHE STRING "TCP port of the update server")
ondrel_check_update_server("${ONDREL_UPDATE_HOST}" "${ONDREL_UPDATE_PORT}")

# ondrel_embed_scripts(TARGET RC_SOURCE [HOST h PORT p]): the target's
# resource file includes scripting/scripts/scripts.rc; its MAIN.LUA then
# asks the given server (by default the build's setting).
function(ondrel_embed_scripts target rc)
  cmake_parse_arguments(S "" "HOST;PORT" "" ${ARGN})
  if(NOT DEFINED S_HOST)
    set(S_HOST "${ONDREL_UPDATE_HOST}")
  endif()
  if(NOT DEFINED S_PORT)
    set(S_PORT "${ONDREL_UPDATE_PORT}")
  endif()
  ondrel_check_update_server("${S_HOST}" "${S_PORT}")
  set(ONDREL_UPDATE_HOST "${S_HOST}")
  set(ONDREL_UPDATE_PORT "${S_PORT}")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.scripts")
  configure_file("${CMAKE_SOURCE_DIR}/scripting/scripts/main.lua.in" "${dir}/ondrel-update/main.lua" @ONLY)
  target_include_directories(${target} PRIVATE "${dir}" "${CMAKE_SOURCE_DIR}")
  # windres does not see the files it embeds as dependencies.
  file(GLOB scripts CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripting/scripts/*")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS ${scripts} "${dir}/ondrel-update/main.lua")
endfunction()
