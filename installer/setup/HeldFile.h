// Passing a file from one handle to another so that no other process can
// write it in between: the setup program is held with a handle that refuses
// writers and deleters but has no DELETE access itself (an open that does
// not share deletion, as self-extracting setup programs open their own
// file, is refused while any handle has DELETE access), and DELETE access
// is taken only for the moves before and after the run.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <atomic>
#include <string>

// Whether the two handles are open on the same file (volume and file id).
bool sameFile(HANDLE a, HANDLE b);

// From mover (reading and DELETE access, sharing reading only), open on the
// file at path, to a handle with reading access alone that shares reading
// alone. A middle handle that shares deletion with mover bridges the two,
// so that at no moment may anyone open the file for writing; each new
// handle is checked to be open on the same file. mover is closed either
// way; empty on failure.
KernelHandle holdWithoutDelete(KernelHandle mover, const std::wstring& path);

// Back again, over the same kind of bridge: held (reading only) is closed,
// and a handle with reading and DELETE access, sharing reading only, is
// opened on path; empty unless it is open on the file that held was open
// on (held is then closed too).
KernelHandle takeDeleteAccess(KernelHandle held, const std::wstring& path);

// Copies the file open as from (reading access; nobody may write it) into a
// new file to (nothing may stand there), then reads the copy back through
// the handle that is returned (reading only, sharing reading only) and
// compares it with from: what the copy holds is what from holds, whatever
// happened between the write and that handle's open. Empty on any failure,
// and a copy that was made is deleted; a stop flag that turns true ends it
// so at the next chunk.
KernelHandle copyHeldFile(HANDLE from, const std::wstring& to, const std::atomic<bool>* stop = nullptr);
