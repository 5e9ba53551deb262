#include "platform/TextConversion.h"

#include <windows.h>

#include <vector>

namespace {

constexpr UINT kShownTextCodePage = 936;

std::wstring toWide(UINT codePage, const char* text)
{
    if (!text)
        return {};
    int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::vector<wchar_t> buf(static_cast<size_t>(n));
    if (MultiByteToWideChar(codePage, 0, text, -1, buf.data(), n) <= 0)
        return {};
    return std::wstring(buf.data());
}

std::string toNarrow(UINT codePage, const wchar_t* text)
{
    if (!text)
        return {};
    int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::vector<char> buf(static_cast<size_t>(n));
    if (WideCharToMultiByte(codePage, 0, text, -1, buf.data(), n, nullptr, nullptr) <= 0)
        return {};
    return std::string(buf.data());
}

} // namespace

std::wstring ansiToWide(const char* text) { return toWide(CP_THREAD_ACP, text); }
std::string wideToAnsi(const wchar_t* text) { return toNarrow(CP_THREAD_ACP, text); }
std::wstring systemToWide(const char* text) { return toWide(CP_ACP, text); }
std::string wideToSystem(const wchar_t* text) { return toNarrow(CP_ACP, text); }
std::wstring utf8ToWide(const char* text) { return toWide(CP_UTF8, text); }
std::string wideToUtf8(const wchar_t* text) { return toNarrow(CP_UTF8, text); }
std::wstring shownText(const char* text) { return toWide(kShownTextCodePage, text); }
std::wstring gbkToWide(const char* text) { return toWide(kShownTextCodePage, text); }
std::string wideToShown(const wchar_t* text) { return toNarrow(kShownTextCodePage, text); }
