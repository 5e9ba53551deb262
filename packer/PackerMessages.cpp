#include "packer/PackerMessages.h"

#include "platform/TextConversion.h"

#include <windows.h>

void showPackerMessage(const std::wstring& text, const char* caption, MessageIcon icon)
{
    const std::wstring line = text + L"\n";
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;
    if (err && err != INVALID_HANDLE_VALUE) {
        if (GetConsoleMode(err, &mode)) {
            WriteConsoleW(err, line.c_str(), DWORD(line.size()), &written, nullptr);
        } else {
            const std::string bytes = wideToUtf8(line.c_str());
            WriteFile(err, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        }
    }
    MessageBoxW(nullptr, text.c_str(), shownText(caption).c_str(), icon == MessageIcon::Error ? MB_ICONERROR : MB_OK);
}
