#include "installer/download/DownloadSidecar.h"

#include "handles/KernelHandle.h"

#include <windows.h>

#include <vector>

bool sidecarFileNames(const std::wstring& path, const std::string& text)
{
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return false;
    std::vector<char> content(sidecarReadLength(text));
    DWORD got = 0;
    while (got < content.size()) {
        DWORD n = 0;
        if (!ReadFile(file.get(), content.data() + got, static_cast<DWORD>(content.size() - got), &n, nullptr) ||
            n == 0)
            break;
        got += n;
    }
    return sidecarNames(std::string(content.data(), got), text);
}

void writeSidecarFile(const std::wstring& path, const std::string& text)
{
    KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return;
    DWORD done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        if (!WriteFile(file.get(), text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) ||
            n == 0)
            return;
        done += n;
    }
}
