// Not built: what the narrow-path check must find. CreateFileA(comment) is no call.
void f(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CreateDirectory(path, nullptr);
    if (_access(path, 0) == 0)
        folder.remove();
    std::ofstream out(path);
    FindResourceA(nullptr, "CONFIG.JSON", MAKEINTRESOURCEA(1056));
    CreateDirectoryW(L"wide", nullptr);
    GetDiskFreeSpaceExA(path, nullptr, nullptr, nullptr);
}
