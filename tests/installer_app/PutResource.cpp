// put_resource EXE TYPE NAME FILE: writes FILE as the language-neutral
// resource NAME of the numeric TYPE into EXE (a script of type 1057, say).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    FILE* f = std::fopen(argv[4], "rb");
    if (!f)
        return 1;
    std::vector<char> data;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    HANDLE update = BeginUpdateResourceA(argv[1], FALSE);
    if (!update)
        return 1;
    const WORD type = static_cast<WORD>(std::atoi(argv[2]));
    if (!UpdateResourceA(update, MAKEINTRESOURCEA(type), argv[3], MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                         data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()))) {
        EndUpdateResourceA(update, TRUE);
        return 1;
    }
    return EndUpdateResourceA(update, FALSE) ? 0 : 1;
}
