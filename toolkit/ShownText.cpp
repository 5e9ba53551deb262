/*
 * Converts narrow text through one shared helper before each wide Windows call; the temporary
 * strings live until the call returns, so their pointers stay valid.
 */
#include "toolkit/ShownText.h"

#include "toolkit/TextConversion.h"

namespace {

constexpr UINT kTextCodePage = 936;

} // namespace

std::wstring shownText(const char* text)
{
    return codePageToWide(kTextCodePage, text);
}

int showMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxW(owner, shownText(text).c_str(), shownText(caption).c_str(), type);
}

void setWindowTitle(HWND window, const char* title)
{
    SetWindowTextW(window, shownText(title).c_str());
}
