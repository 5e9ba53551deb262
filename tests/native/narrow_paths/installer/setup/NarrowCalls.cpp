// Not built: what the narrow-path check must find. CreateFileA(comment) is no call.
/* Nor is DeleteFileA(path) in a block comment. */
#define OPEN_NARROW fopen
#define MOVE_IT(a, b) MoveFileA(a, b)
void f(const char* path, const char* other)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CreateDirectory(path, nullptr);
    if (_access(path, 0) == 0)
        folder.remove();
    std::ofstream out(path);
    FindResourceA(nullptr, "CONFIG.JSON", MAKEINTRESOURCEA(1056));
    CreateDirectoryW(L"wide", nullptr);
    GetDiskFreeSpaceExA(path, nullptr, nullptr, nullptr);
    FILE* a = OPEN_NARROW(path, "rb");
    // Taking the address names the function with no parenthesis after it, as does the pointer on
    // the next line.
    auto opener = &fopen;
    FILE* (*pointer)(const char*, const char*) = fopen;
    FILE* b = std::fopen(path, "rb");
    FILE* c = ::fopen(path, "rb");
    remove(path);
    std::remove(path);
    rename(path, other);
    WinExec(path, SW_SHOW);
    // The argument list starts on the next line, so the name and its parenthesis never share one.
    GetFileAttributesA
        (path);
    SetFileAttributesA(
        path, 0);
    const char* url = "http://example.com/a"; DeleteFileA(path);
    // The escaped quote does not end the string, so the slashes are text and the call after them
    // is code.
    const char* quote = "\"//"; RemoveDirectoryA(path);
    // This raw string ends only at )x" and the quote and slashes inside it start nothing.
    const char* raw = R"x(")// CreateFileA(")x"; LoadLibraryA(path);
    auto lookedUp = GetProcAddress(kernel, "CreateProcessA");
    system(path);
    std::ifstream in(path);
    _wfopen(L"wide", L"rb");
    folder->rename();
    Folder::remove(path);
}
