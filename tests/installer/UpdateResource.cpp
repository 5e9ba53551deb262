// update_resource EXE NAME FILE: writes FILE as the language-neutral
// resource NAME of type 1056 into EXE, as a packed installer carries it.
#include <windows.h>

#include <cstdio>
#include <vector>

// Exits 2 on a wrong argument count and 1 on a failed step. FILE is read before EXE is opened for
// update, so an unreadable FILE leaves EXE untouched.
int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: update_resource EXE NAME FILE\n");
        return 2;
    }
    FILE* f = fopen(argv[3], "rb");
    if (!f) {
        fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    std::vector<char> data;
    char buf[65536];
    // Appends just the n bytes read: 70000 bytes take two passes, 65536 and then 4464.
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    // FALSE keeps the resources EXE already has.
    HANDLE update = BeginUpdateResourceA(argv[1], FALSE);
    if (!update) {
        fprintf(stderr, "BeginUpdateResource failed: %lu\n", GetLastError());
        return 1;
    }
    if (!UpdateResourceA(update, MAKEINTRESOURCEA(1056), argv[2], MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                         data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()))) {
        fprintf(stderr, "UpdateResource failed: %lu\n", GetLastError());
        // TRUE discards the pending update and releases the handle.
        EndUpdateResourceA(update, TRUE);
        return 1;
    }
    // The queued resource is written to EXE only here, so success depends on this result.
    if (!EndUpdateResourceA(update, FALSE)) {
        fprintf(stderr, "EndUpdateResource failed: %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
