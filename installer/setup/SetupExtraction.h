// Writing the embedded setup program (resource "SETUP.EXE") into a folder on
// a worker thread, while the user reads the welcome page.
#pragma once

#include "handles/KernelHandle.h"

#include <atomic>
#include <string>

// The extraction's result, written once by the worker and polled by the UI
// thread: 0 not finished (or never started), 1 written, 2 failed.
extern std::atomic<int> ExtractState;

struct ExtractRequest {
    std::string name;    // the resource's name, also the file's
    std::wstring folder; // ends with a backslash
    const std::atomic<bool>* stop = nullptr;
};

// Writes the RT_INSTALLDATA resource named name into folder + name, in chunks.
// On success guard holds the file open for reading only and shared for
// reading only, and the file's bytes have been checked against the resource
// through that handle: from then on no process can change, replace or delete
// it until the guard is closed. A missing or empty resource is a failure,
// and a partial file is removed. A stop flag that turns true ends the
// writing (or the check) at the next chunk as a failure.
bool extractResource(const char* name, const wchar_t* folder, KernelHandle& guard,
                     const std::atomic<bool>* stop = nullptr);

// Starts one thread that extracts "SETUP.EXE" into folder and sets
// ExtractState at its end. The thread reads stop (which must outlive it)
// until it ends; the caller waits for the returned thread. No thread
// started: ExtractState is 2 and nothing is returned.
KernelHandle startExtractThread(const std::wstring& folder, const std::atomic<bool>* stop = nullptr);

// The guard of the last successful extraction, handed over once (empty
// before ExtractState is 1).
KernelHandle takeExtractedSetupGuard();
