# Debian's sources of Lua 5.3, LPeg, lua-cjson and JsonCpp (unpacked by
# tools/setup.sh) and GoogleTest from the googletest package, built here as
# static libraries for the target.
if(DEFINED ENV{ONDREL_DEPS_DIR})
  set(deps_default "$ENV{ONDREL_DEPS_DIR}")
else()
  set(deps_default "${CMAKE_SOURCE_DIR}/.deps")
endif()
set(ONDREL_DEPS_DIR "${deps_default}" CACHE PATH "Unpacked dependency sources")
foreach(dep lua lpeg cjson jsoncpp)
  if(NOT EXISTS "${ONDREL_DEPS_DIR}/${dep}/.unpacked")
    message(FATAL_ERROR "${ONDREL_DEPS_DIR}/${dep} is missing: run tools/setup.sh")
  endif()
endforeach()

# Lua 5.3 as C: its errors are longjmp.
file(GLOB lua_sources "${ONDREL_DEPS_DIR}/lua/src/*.c")
list(FILTER lua_sources EXCLUDE REGEX "/(lua|luac)\\.c$")
add_library(lua STATIC ${lua_sources})
target_include_directories(lua SYSTEM PUBLIC "${ONDREL_DEPS_DIR}/lua/src")
target_compile_options(lua PRIVATE -w)

file(GLOB lpeg_sources "${ONDREL_DEPS_DIR}/lpeg/*.c")
add_library(lpeg STATIC ${lpeg_sources})
target_link_libraries(lpeg PUBLIC lua)
target_compile_options(lpeg PRIVATE -w)

# lua-cjson, with our patch so that integral JSON numbers decode as integers.
set(cjson_patched "${CMAKE_BINARY_DIR}/deps/cjson/lua_cjson.c")
add_custom_command(
  OUTPUT "${cjson_patched}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/deps/cjson"
  COMMAND ${CMAKE_COMMAND} -E copy "${ONDREL_DEPS_DIR}/cjson/lua_cjson.c" "${cjson_patched}"
  COMMAND patch --quiet --forward "${cjson_patched}" "${CMAKE_SOURCE_DIR}/cmake/lua-cjson-integers.patch"
  DEPENDS "${ONDREL_DEPS_DIR}/cjson/lua_cjson.c" "${CMAKE_SOURCE_DIR}/cmake/lua-cjson-integers.patch"
  VERBATIM)
add_library(cjson STATIC "${cjson_patched}"
  "${ONDREL_DEPS_DIR}/cjson/strbuf.c" "${ONDREL_DEPS_DIR}/cjson/fpconv.c")
target_include_directories(cjson PRIVATE "${ONDREL_DEPS_DIR}/cjson")
target_link_libraries(cjson PUBLIC lua)
target_compile_options(cjson PRIVATE -w)

file(GLOB jsoncpp_sources "${ONDREL_DEPS_DIR}/jsoncpp/src/lib_json/*.cpp")
add_library(jsoncpp STATIC ${jsoncpp_sources})
target_include_directories(jsoncpp SYSTEM PUBLIC "${ONDREL_DEPS_DIR}/jsoncpp/include")
target_include_directories(jsoncpp PRIVATE "${ONDREL_DEPS_DIR}/jsoncpp/src/lib_json")
target_compile_options(jsoncpp PRIVATE -w)

if(ONDREL_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/deps/googletest" EXCLUDE_FROM_ALL)
endif()
