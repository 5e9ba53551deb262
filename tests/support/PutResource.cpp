// put_resource EXE NAME FILE [TYPE [LANGUAGE]]: writes FILE as the resource
// NAME into EXE, of the numeric TYPE (1056, the type a packed installer
// carries its files in, when none is given; 1057 for a script) and the
// numeric LANGUAGE (language-neutral when none is given).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool readAll(const char* path, std::vector<char>& data)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: put_resource EXE NAME FILE [TYPE [LANGUAGE]]\n");
        return 2;
    }
    const int type = argc >= 5 ? std::atoi(argv[4]) : 1056;
    const int language = argc == 6 ? std::atoi(argv[5]) : MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    if (type <= 0 || type > 0xFFFF) {
        std::fprintf(stderr, "put_resource: no numeric resource type: %s\n", argv[4]);
        return 2;
    }
    if (language < 0 || language > 0xFFFF) {
        std::fprintf(stderr, "put_resource: no numeric language: %s\n", argv[5]);
        return 2;
    }
    std::vector<char> data;
    if (!readAll(argv[3], data)) {
        std::fprintf(stderr, "put_resource: cannot read %s\n", argv[3]);
        return 1;
    }
    HANDLE update = BeginUpdateResourceA(argv[1], FALSE);
    if (!update) {
        std::fprintf(stderr, "put_resource: BeginUpdateResource failed: %lu\n", GetLastError());
        return 1;
    }
    if (!UpdateResourceA(update, MAKEINTRESOURCEA(type), argv[2], static_cast<WORD>(language),
                         data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()))) {
        std::fprintf(stderr, "put_resource: UpdateResource failed: %lu\n", GetLastError());
        EndUpdateResourceA(update, TRUE);
        return 1;
    }
    if (!EndUpdateResourceA(update, FALSE)) {
        std::fprintf(stderr, "put_resource: EndUpdateResource failed: %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
