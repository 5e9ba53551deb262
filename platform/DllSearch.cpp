#include "platform/DllSearch.h"

#include "platform/FullPath.h"

#include <string>


namespace {

using SetDirectories = BOOL(WINAPI*)(DWORD);

// The search flags of LoadLibraryEx exist exactly where this function does
// (Windows 8, and Windows 7 with its loader update).
SetDirectories setDefaultDllDirectories()
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDirectories>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                  : nullptr;
}

// The delay-loaded DLLs are loaded here rather than by the helper's plain
// LoadLibrary, so that they come from the system folder also where the
// default search could not be limited. Null lets the helper try (and fail).
FARPROC WINAPI onDelayLoad(unsigned note, PDelayLoadInfo info)
{
    if (note == dliNotePreLoadLibrary && info && info->szDll)
        return reinterpret_cast<FARPROC>(loadSystemLibrary(info->szDll));
    return nullptr;
}

} // namespace

// Defined beside restrictDllSearch, so that the linker takes this definition
// and not the runtime library's empty one.
PfnDliHook __pfnDliNotifyHook2 = onDelayLoad; // C linkage from delayimp.h

void restrictDllSearch()
{
    SetDirectories set = setDefaultDllDirectories();
    if (set && set(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    // Older systems: at least the current folder leaves the search.
    SetDllDirectoryW(L"");
}

HMODULE loadSystemLibrary(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // The names are the import tables' ASCII; the system folder is a path,
    // and goes wide.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    if (setDefaultDllDirectories())
        return LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    wchar_t folder[MAX_PATH];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    return LoadLibraryW((std::wstring(folder) + L"\\" + wide).c_str());
}

HMODULE loadFileAsData(const wchar_t* path)
{
    const std::wstring full = fullPath(path);
    if (full.empty())
        return nullptr;
    return LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES);
}

void bindDelayedImports(const ImgDelayDescr* descriptor)
{
    restrictDllSearch();
    if (!descriptor || !(descriptor->grAttrs & dlattrRva))
        return;
    // The descriptor's addresses are relative to the program that holds it.
    auto* base = reinterpret_cast<char*>(GetModuleHandleW(nullptr));
    auto* module = reinterpret_cast<HMODULE*>(base + descriptor->rvaHmod);
    if (!*module)
        *module = loadSystemLibrary(base + descriptor->rvaDLLName);
    if (!*module)
        return; // a call then fails in the helper, as with any missing DLL
    auto* entries = reinterpret_cast<FARPROC*>(base + descriptor->rvaIAT);
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->rvaINT);
    for (size_t i = 0; names[i].u1.AddressOfData; ++i) {
        const ULONGLONG name = names[i].u1.Ordinal;
        FARPROC f = IMAGE_SNAP_BY_ORDINAL(name)
                        ? GetProcAddress(*module, MAKEINTRESOURCEA(IMAGE_ORDINAL(name)))
                        : GetProcAddress(*module, reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
                                                      base + names[i].u1.AddressOfData)->Name);
        // A function this DLL lacks keeps its thunk: only a call to it fails.
        if (f)
            entries[i] = f;
    }
}
