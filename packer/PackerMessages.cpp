#include "packer/PackerMessages.h"

#include "platform/ShownText.h"

#include <windows.h>

#include <cstdio>

void showPackerMessage(const std::string& text, const char* caption, MessageIcon icon)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    showMessageBox(nullptr, text.c_str(), caption, icon == MessageIcon::Error ? MB_ICONERROR : MB_OK);
}
