# Delay-import libraries for the DLLs that are not known system DLLs. A DLL
# imported the ordinary way is loaded before the program's first instruction,
# searched for in the program's own folder first; delay-loaded, it is loaded
# at its first call, after the program has limited the search to the system
# folder (platform/DllSearch.h).
#
# ondrel_delay_import(name) makes the target delayed_<name>, to link in place
# of <name>: the import library's functions listed by nm, rebuilt by dlltool
# as a delay-import library at configure time.
find_program(ONDREL_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
find_program(ONDREL_NM NAMES x86_64-w64-mingw32-nm REQUIRED)

function(ondrel_delay_import name)
  find_library(import_${name} NAMES ${name} REQUIRED)
  set(import "${import_${name}}")
  set(out "${CMAKE_BINARY_DIR}/delayimp")
  file(MAKE_DIRECTORY "${out}")
  execute_process(COMMAND "${ONDREL_DLLTOOL}" -I "${import}"
    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${ONDREL_NM}" -g "${import}"
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE " I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(SORT imports)
  if(NOT imports OR NOT dll)
    message(FATAL_ERROR "no exports found in ${import}")
  endif()
  list(JOIN imports "\n" exports)
  file(WRITE "${out}/${name}.def" "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  execute_process(COMMAND "${ONDREL_DLLTOOL}" --input-def "${out}/${name}.def"
    --output-delaylib "${out}/lib${name}_delay.a" COMMAND_ERROR_IS_FATAL ANY)
  add_library(delayed_${name} INTERFACE)
  target_link_libraries(delayed_${name} INTERFACE "${out}/lib${name}_delay.a")
endfunction()
