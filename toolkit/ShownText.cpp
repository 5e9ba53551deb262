#include "toolkit/ShownText.h"

#include <vector>

namespace {

constexpr UINT kTextCodePage = 936;

} // namespace

std::wstring shownText(const char* text)
{
    if (!text || !*text)
        return {};
    const int n = MultiByteToWideChar(kTextCodePage, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::vector<wchar_t> buf(static_cast<size_t>(n));
    if (MultiByteToWideChar(kTextCodePage, 0, text, -1, buf.data(), n) <= 0)
        return {};
    return std::wstring(buf.data());
}

int showMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxW(owner, shownText(text).c_str(), shownText(caption).c_str(), type);
}

void setWindowTitle(HWND window, const char* title)
{
    SetWindowTextW(window, shownText(title).c_str());
}
