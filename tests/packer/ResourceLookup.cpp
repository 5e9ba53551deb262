// Resource checks on a packed installer, as the installer's own lookups see
// them (type and name only, no language):
//   packer_lookup check <exe> <name>=<file> ...   each RT_INSTALLDATA name holds
//                                                 exactly that file's bytes
//   packer_lookup icons <exe>                     the ids named by icon group
//                                                 32512 and whether each loads
// Prints one line per item; the exit code is 0 only when all of them pass.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives no bytes, just as an empty one does.
std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each step runs only if the one before it succeeded, so the single test of data covers them all.
// On failure bytes is left as it was.
bool resourceBytes(HMODULE module, LPCSTR name, LPCSTR type, std::vector<char>& bytes)
{
    HRSRC found = FindResourceA(module, name, type);
    DWORD size = found ? SizeofResource(module, found) : 0;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!data)
        return false;
    bytes.assign(data, data + size);
    return true;
}

HMODULE loadAsData(const char* path)
{
    // Maps the file for its resources alone: its entry point does not run and its imports are not
    // loaded.
    return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES);
}

int check(int argc, char** argv)
{
    HMODULE module = loadAsData(argv[2]);
    if (!module) {
        std::printf("LOAD-FAILED %lu\n", GetLastError());
        return 1;
    }
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        std::string item = argv[i];
        // Splits at the first '=', so the path may contain more of them. Without one, npos + 1
        // wraps to 0 and the whole argument is both name and path.
        size_t eq = item.find('=');
        std::string name = item.substr(0, eq), path = item.substr(eq + 1);
        std::vector<char> got;
        bool ok = resourceBytes(module, name.c_str(), MAKEINTRESOURCEA(1056), got) &&
                  got == readFile(path);
        std::printf("%s %s\n", ok ? "OK" : "MISMATCH", name.c_str());
        failures += ok ? 0 : 1;
    }
    FreeLibrary(module);
    return failures ? 1 : 0;
}

int icons(char** argv)
{
    HMODULE module = loadAsData(argv[2]);
    std::vector<char> group;
    // An icon group starts with a 6-byte header whose last two bytes are the number of entries.
    if (!module || !resourceBytes(module, MAKEINTRESOURCEA(32512), MAKEINTRESOURCEA(14), group) ||
        group.size() < 6) {
        std::printf("NO-GROUP\n");
        return 1;
    }
    // Little-endian. The casts keep a byte of 0x80 or more from being extended as a negative
    // number.
    int count = static_cast<unsigned char>(group[4]) | (static_cast<unsigned char>(group[5]) << 8);
    int failures = 0;
    std::printf("GROUP %d\n", count);
    // Entries are 14 bytes each, so the second one needs a group of at least 6 + 14 + 14 = 34
    // bytes. The size test stops the loop before it reads past the data, whatever the count says.
    for (int i = 0; i < count && 6 + i * 14 + 14 <= int(group.size()); ++i) {
        const unsigned char* e = reinterpret_cast<const unsigned char*>(group.data()) + 6 + i * 14;
        // The top byte is made unsigned first, since shifting it by 24 could otherwise reach the
        // sign bit of an int.
        unsigned bytesInRes = e[8] | (e[9] << 8) | (e[10] << 16) | (unsigned(e[11]) << 24);
        int id = e[12] | (e[13] << 8);
        std::vector<char> image;
        // The image must exist under the id the group names and have just the size the group gives
        // for it.
        bool ok = resourceBytes(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3), image) &&
                  image.size() == bytesInRes;
        // A width byte of 0 stands for 256, which does not fit in one byte.
        std::printf("ICON %d %d %s\n", id, e[0] ? e[0] : 256, ok ? "OK" : "MISMATCH");
        failures += ok ? 0 : 1;
    }
    FreeLibrary(module);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "check")
        return check(argc, argv);
    if (mode == "icons")
        return icons(argv);
    std::fprintf(stderr, "usage: packer_lookup check|icons <exe> ...\n");
    return 2;
}
