// Where the programs' DLLs come from. Both programs run from folders that
// anyone may drop files into (a downloads folder, a build folder) and the
// installer runs elevated: a DLL loaded by name is taken from the system
// folder only, never from the program's own folder or the current folder.
#pragma once

#include <windows.h>

#include <delayimp.h>

// Limits the search of every later load by name to the system folder. The
// first thing each program does, before any delay-loaded DLL is needed.
void restrictDllSearch();

// Loads the DLL of that name from the system folder (or from the side-by-side
// store where an activation context says so); null when it is not there.
HMODULE loadSystemLibrary(const char* name);

// Loads a file as data (its resources only; nothing of it runs or binds) by
// its full path. With the search limited, Windows would look for a relative
// name in the system folder alone: a relative name is taken from the current
// folder instead. Null when it cannot be loaded.
HMODULE loadFileAsData(const wchar_t* path);

// Limits the search and binds every function of one delay-loaded DLL (its
// descriptor from the delay-import library) at once, from the system folder.
// Run before anything else by the start-up code generated for each such DLL.
void bindDelayedImports(const ImgDelayDescr* descriptor);
